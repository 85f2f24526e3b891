// Registration: a move-only handle that ends a registration (an after-job observer of the main
// queue, a renderer of the Host, a subscription: the reactive layer calls it Cancellable) when it
// is destroyed or cancel() is called. Keep it as a member beside what the registered function
// touches, so both go together. A default or moved-from Registration holds nothing. Use it on the
// thread that made it.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace tarn {

class Registration {
 public:
  Registration() = default;
  /// `end` runs once, on cancel() or destruction, whichever comes first.
  explicit Registration(std::function<void()> end) : end_(std::move(end)) {}
  ~Registration() { cancel(); }

  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  Registration(Registration&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
  /// Ends this registration first, then takes over `other`'s.
  Registration& operator=(Registration&& other) noexcept {
    if (this != &other) {
      cancel();
      end_ = std::exchange(other.end_, nullptr);
    }
    return *this;
  }

  /// Ends the registration; a second call does nothing.
  void cancel() {
    if (auto end = std::exchange(end_, nullptr)) end();
  }
  /// True until cancelled (or moved from).
  bool isActive() const { return static_cast<bool>(end_); }

  /// Moves this registration into `bag`, which then keeps it alive.
  void store(std::vector<Registration>& bag) && { bag.push_back(std::move(*this)); }

 private:
  std::function<void()> end_;
};

}  // namespace tarn
