// SubscriberList<T>: the delivery machinery shared by Published and PassthroughSubject (private
// to this folder). It keeps the subscribers in subscription order and delivers each value to
// all of them, with these rules:
// - A subscriber cancelled during a delivery gets nothing more, also not later in that delivery;
//   its slot is nulled and removed after the outermost delivery, so indexes stay valid.
// - A subscriber added during a delivery is appended, so it also receives the value in flight.
// - A value sent while a delivery is running (a subscriber sending back) waits in a queue and is
//   delivered, to everyone, once the current one has finished: every subscriber sees every
//   value, in the order they were sent.
// The list lives in a shared_ptr; a delivery keeps it alive, so a subscriber may destroy the
// Published it listens to. One thread at a time, no locks.
#pragma once

#include <cassert>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/reactive/Cancellable.h"

namespace tarn::reactive_detail {

template <class T>
class SubscriberList : public std::enable_shared_from_this<SubscriberList<T>> {
 public:
  using Receive = std::function<void(const T&)>;

  /// More queued values than this in one send means subscribers feed each other forever.
  static constexpr std::size_t kMaxRounds = 100000;

  virtual ~SubscriberList() = default;

  /// Adds `receive` at the end; when `initial` is given, delivers it to the new subscriber alone.
  Cancellable add(Receive receive, const T* initial) {
    const std::uint64_t id = nextId_++;
    slots_.push_back(std::make_unique<Slot>(Slot{id, std::move(receive), true}));
    Slot* slot = slots_.back().get();
    Cancellable cancellable(
        [weak = this->weak_from_this(), id] {
          if (auto list = weak.lock()) list->remove(id);
        });
    if (initial != nullptr) {
      auto keepAlive = this->shared_from_this();
      DepthScope scope(*this);
      slot->receive(*initial);
    }
    return cancellable;
  }

  /// Delivers `value` to every subscriber, or queues it when a delivery is running.
  void send(T value) {
    if (isSending_) {
      pending_.push_back(std::move(value));
      return;
    }
    auto keepAlive = this->shared_from_this();
    SendScope scope(*this);
    deliverOne(std::move(value));
    std::size_t rounds = 0;
    while (!pending_.empty()) {
      if (++rounds > kMaxRounds) {
        assert(false && "subscribers keep sending values back: a feedback loop");
        pending_.clear();
        break;
      }
      T next = std::move(pending_.front());
      pending_.pop_front();
      deliverOne(std::move(next));
    }
  }

  /// The value being delivered, the last one queued behind it, or nullptr when idle.
  const T* latestInFlight() const {
    if (!pending_.empty()) return &pending_.back();
    return inFlight_;
  }

  std::size_t subscriberCount() const {
    std::size_t count = 0;
    for (const auto& slot : slots_) count += slot->isActive ? 1 : 0;
    return count;
  }

 protected:
  /// Called before each value is delivered, and after, with the value, when all have it.
  virtual void willDeliver(const T&) {}
  virtual void didDeliver(T&&) {}

 private:
  struct Slot {
    std::uint64_t id;
    Receive receive;
    bool isActive;
  };

  struct DepthScope {
    explicit DepthScope(SubscriberList& list) : list_(list) { ++list_.depth_; }
    ~DepthScope() {
      if (--list_.depth_ == 0 && list_.needsPrune_) list_.prune();
    }
    SubscriberList& list_;
  };

  struct SendScope {
    explicit SendScope(SubscriberList& list) : list_(list) { list_.isSending_ = true; }
    ~SendScope() {
      // Also reached by a throwing subscriber: the values queued behind are dropped.
      list_.isSending_ = false;
      list_.inFlight_ = nullptr;
      list_.pending_.clear();
    }
    SubscriberList& list_;
  };

  void deliverOne(T value) {
    willDeliver(value);
    inFlight_ = &value;
    {
      DepthScope scope(*this);
      // Subscribers may add (push_back may reallocate) or cancel during delivery: index, and
      // reach each slot through its stable heap address.
      for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot* slot = slots_[i].get();
        if (slot->isActive) slot->receive(value);
      }
    }
    inFlight_ = nullptr;
    didDeliver(std::move(value));
  }

  void remove(std::uint64_t id) {
    for (auto& slot : slots_) {
      if (slot->id != id) continue;
      slot->isActive = false;
      needsPrune_ = true;
      break;
    }
    if (depth_ == 0 && needsPrune_) prune();
  }

  void prune() {
    needsPrune_ = false;
    // Move the dead slots out first: destroying a callback may cancel other subscriptions.
    std::vector<std::unique_ptr<Slot>> dead;
    std::vector<std::unique_ptr<Slot>> alive;
    for (auto& slot : slots_) (slot->isActive ? alive : dead).push_back(std::move(slot));
    slots_ = std::move(alive);
    DepthScope scope(*this);  // removals made while `dead` is destroyed wait for the next prune
    dead.clear();
  }

  std::vector<std::unique_ptr<Slot>> slots_;
  std::uint64_t nextId_ = 0;
  int depth_ = 0;
  bool needsPrune_ = false;
  bool isSending_ = false;
  const T* inFlight_ = nullptr;
  std::deque<T> pending_;
};

}  // namespace tarn::reactive_detail
