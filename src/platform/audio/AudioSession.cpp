/*
 * Keeps the session's settings and two injected failure messages behind one mutex, which each
 * getter and setter holds for its whole body. A message stored by setFailure makes the matching
 * setter return it as an error until it is cleared.
 */
#include "platform/audio/AudioSession.h"

namespace tarn::audio {

AudioSession& AudioSession::shared() {
  static AudioSession session;
  return session;
}

AudioResult<void> AudioSession::setCategory(Category category, Mode mode, Options options) {
  std::lock_guard lock(mutex_);
  // Tested before any assignment, so a failed call leaves category, mode and options as they were.
  if (categoryFailure_) return AudioError{*categoryFailure_};
  category_ = category;
  mode_ = mode;
  options_ = options;
  return AudioResult<void>::success();
}

AudioResult<void> AudioSession::setActive(bool active) {
  std::lock_guard lock(mutex_);
  // Applies to deactivating as well as activating; isActive_ then keeps its earlier value.
  if (activeFailure_) return AudioError{*activeFailure_};
  isActive_ = active;
  return AudioResult<void>::success();
}

AudioSession::Category AudioSession::category() const {
  std::lock_guard lock(mutex_);
  return category_;
}

AudioSession::Mode AudioSession::mode() const {
  std::lock_guard lock(mutex_);
  return mode_;
}

AudioSession::Options AudioSession::options() const {
  std::lock_guard lock(mutex_);
  return options_;
}

bool AudioSession::isActive() const {
  std::lock_guard lock(mutex_);
  return isActive_;
}

void AudioSession::setFailure(Operation operation, std::optional<std::string> message) {
  std::lock_guard lock(mutex_);
  switch (operation) {
    case Operation::SetCategory:
      categoryFailure_ = std::move(message);
      return;
    case Operation::SetActive:
      activeFailure_ = std::move(message);
      return;
  }
}

}  // namespace tarn::audio
