/*
 * Owns a share of a timer's state and cancels it on destruction or reassignment; a handle with
 * null state is inert.
 */
#include "platform/dispatch/Timer.h"

#include <utility>

#include "platform/dispatch/Schedule.h"

namespace tarn {

Timer::Timer(std::shared_ptr<dispatch_detail::TimerState> state) : state_(std::move(state)) {}

Timer::~Timer() { cancel(); }

Timer::Timer(Timer&& other) noexcept : state_(std::move(other.state_)) {}

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

void Timer::cancel() {
  // Emptying the handle first makes a repeated cancel find null.
  if (auto state = std::exchange(state_, nullptr)) state->cancel();
}

bool Timer::isActive() const { return state_ && state_->isActive(); }

}  // namespace tarn
