// Published<T>: an observable property of a store or view model (a list of items, a flag, a
// tempo). Every assignment publishes, also of a value equal to the old one. An assignment:
//   1. notes the change of the property's source (ChangeTracker) and sends the owner's
//      will-change signal, if it has an owner (see ObservableObject);
//   2. delivers the new value to the subscribers, in subscription order, while get() still
//      answers the old value;
//   3. stores the value; get() answers it from here on, and calls the owner's did-set hook, if
//      one is set (a store saving itself on every write uses it).
// A new subscriber receives the current value at once. Subscribers may assign back while being
// called: that assignment is queued and runs (all three steps, to every subscriber) once the
// current delivery has finished, so every subscriber sees every value in assignment order and
// the property ends with the last one assigned. modify() starts from that latest value, so
// changes made during a delivery are not lost. Subscribers may subscribe and cancel during
// delivery (see SubscriberList.h).
//
// get() notes a read of the property (and of its owner's unpublished state), so that a view whose
// body read it rebuilds when it changes.
//
// One thread (the main queue in the app); no locks. Not copyable or movable: it is a member of
// its owner, and publishers made from it hold it weakly (subscribing after it is gone does
// nothing).
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ChangeTracker.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Publisher.h"
#include "platform/reactive/SubscriberList.h"

namespace tarn {

namespace reactive_detail {

template <class T>
class PublishedCore final : public SubscriberList<T> {
 public:
  PublishedCore(ObservableObject* owner, T initial) : owner_(owner), value_(std::move(initial)) {}

  /// The stored value; notes the read (see ChangeTracker).
  const T& value() const {
    ChangeTracker::noteRead(source_);
    if (owner_ != nullptr) ChangeTracker::noteRead(owner_->changeSource());
    return value_;
  }
  const T& latest() const {
    const T* inFlight = this->latestInFlight();
    return inFlight != nullptr ? *inFlight : value_;
  }
  void storeSilently(T value) { value_ = std::move(value); }
  Cancellable subscribe(typename SubscriberList<T>::Receive receive) {
    return this->add(std::move(receive), &value_);
  }
  void detachOwner() { owner_ = nullptr; }
  void setDidSet(std::function<void(const T&)> didSet) { didSet_ = std::move(didSet); }

 private:
  void willDeliver(const T&) override {
    ChangeTracker::noteChange(source_);
    if (owner_ != nullptr) owner_->sendPropertyWillChange();
  }
  void didDeliver(T&& value) override {
    value_ = std::move(value);
    if (didSet_) didSet_(value_);
  }

  ObservableObject* owner_;
  const ChangeTracker::Source source_ = ChangeTracker::newSource();
  T value_;
  std::function<void(const T&)> didSet_;
};

}  // namespace reactive_detail

template <class T>
class Published {
 public:
  using Receive = std::function<void(const T&)>;

  explicit Published(T initial = T{})
      : core_(std::make_shared<reactive_detail::PublishedCore<T>>(nullptr, std::move(initial))) {}
  /// A property of `owner`, whose will-change signal fires before each delivery.
  /// Requires: `owner` outlives this property (it is the object this is a member of).
  explicit Published(ObservableObject* owner, T initial = T{})
      : core_(std::make_shared<reactive_detail::PublishedCore<T>>(owner, std::move(initial))) {}
  ~Published() { core_->detachOwner(); }

  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  /// The stored value (the old one while a delivery of a new one is in progress).
  const T& get() const { return core_->value(); }
  const T& operator*() const { return core_->value(); }
  const T* operator->() const { return &core_->value(); }

  /// Publishes `value`, then stores it (see the header comment for the order).
  void set(T value) {
    auto core = core_;  // a subscriber may destroy this property
    core->send(std::move(value));
  }
  Published& operator=(T value) {
    set(std::move(value));
    return *this;
  }
  /// An in-place change: copies the latest assigned value, applies `change`, assigns the result.
  template <class F>
  void modify(F&& change) {
    T copy = core_->latest();
    std::forward<F>(change)(copy);
    set(std::move(copy));
  }
  /// Calls `didSet` with the stored value after every assignment has been delivered and stored
  /// (each queued one too, in order). One hook per property; setting another replaces it.
  /// An assignment made by the hook is queued like one made by a subscriber.
  void setDidSet(std::function<void(const T&)> didSet) { core_->setDidSet(std::move(didSet)); }
  /// Stores `value` without publishing (an initial value set up in a constructor).
  void setWithoutPublishing(T value) { core_->storeSilently(std::move(value)); }

  /// The property's publisher: the current value at once, then every assigned value.
  Publisher<T> publisher() const {
    std::weak_ptr<reactive_detail::PublishedCore<T>> weak = core_;
    return Publisher<T>([weak](Receive receive) {
      auto core = weak.lock();
      return core ? core->subscribe(std::move(receive)) : Cancellable();
    });
  }
  /// Shorthand for publisher().sink(receive).
  [[nodiscard]] Cancellable sink(Receive receive) const {
    return core_->subscribe(std::move(receive));
  }

  std::size_t subscriberCount() const { return core_->subscriberCount(); }

  /// Internal: lets Publisher::assign hold the property weakly.
  std::weak_ptr<reactive_detail::PublishedCore<T>> weakCore() const { return core_; }

 private:
  std::shared_ptr<reactive_detail::PublishedCore<T>> core_;
};

template <class T>
Cancellable Publisher<T>::assign(Published<T>& target) const {
  return subscribe([weak = target.weakCore()](const T& value) {
    if (auto core = weak.lock()) core->send(value);
  });
}

}  // namespace tarn
