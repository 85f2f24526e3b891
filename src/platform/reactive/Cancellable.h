// Cancellable: the handle of one subscription. Destroying it or calling cancel() ends the
// subscription: no value is delivered to it afterwards (also not later in a delivery that is in
// progress) and what its callback captured is released. Keep it as a member beside what the
// callback touches. Move-only; a default or moved-from Cancellable holds nothing.
// Use it on the thread of the publisher it came from (the main queue in the app).
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace tarn {

class Cancellable {
 public:
  Cancellable() = default;
  /// `end` runs once, on cancel() or destruction, whichever comes first.
  explicit Cancellable(std::function<void()> end) : end_(std::move(end)) {}
  ~Cancellable() { cancel(); }

  Cancellable(const Cancellable&) = delete;
  Cancellable& operator=(const Cancellable&) = delete;
  Cancellable(Cancellable&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
  /// Ends this subscription first, then takes over `other`'s.
  Cancellable& operator=(Cancellable&& other) noexcept {
    if (this != &other) {
      cancel();
      end_ = std::exchange(other.end_, nullptr);
    }
    return *this;
  }

  /// Ends the subscription; a second call does nothing.
  void cancel() {
    if (auto end = std::exchange(end_, nullptr)) end();
  }
  /// True until cancelled (or moved from).
  bool isActive() const { return static_cast<bool>(end_); }

  /// Moves this subscription into `bag`, which then keeps it alive.
  void store(std::vector<Cancellable>& bag) && { bag.push_back(std::move(*this)); }

 private:
  std::function<void()> end_;
};

}  // namespace tarn
