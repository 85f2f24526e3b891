/*
 * Mirrors the store's save failure into a published state. The store's observer runs update(),
 * which keeps the retry timer going while a failure lasts and cancels it once none is left;
 * isRetrying_ marks the time spent in retry(), so that refusals then are not counted.
 */
#include "model/SaveHealth.h"

#include <cassert>

#include "platform/dispatch/MainQueue.h"

namespace tarn {

SaveHealth::SaveHealth(std::shared_ptr<UserDefaults> userDefaults)
    : userDefaults_(std::move(userDefaults)) {
  assert(userDefaults_ && "SaveHealth needs a user-defaults store");
  state_.setWithoutPublishing(State{userDefaults_->saveFailure(), 0});
  userDefaults_->setSaveHealthObserver([this] { update(); });
}

// The observer captures `this`, so it must be gone before the object is.
SaveHealth::~SaveHealth() { userDefaults_->setSaveHealthObserver({}); }

void SaveHealth::update() {
  State next = state();
  next.failure = userDefaults_->saveFailure();
  if (next.failure && !isRetrying_) ++next.refusedWrites;
  if (!next.failure) {
    retry_.cancel();
  } else if (!retry_.isActive() && MainQueue::isInstalled()) {
    // A timer already active is left alone: restarting it at each refused write would keep pushing
    // the next try back.
    retry_ = mainQueue().scheduleRepeating(kRetrySeconds, [this] { retry(); });
  }
  if (next != state()) state_.set(std::move(next));
}

void SaveHealth::retry() {
  isRetrying_ = true;
  userDefaults_->saveUnsavedChanges();
  isRetrying_ = false;
}

std::optional<std::string> SaveHealth::saveBeforeExit() {
  retry();
  if (!userDefaults_->hasUnsavedChanges()) return std::nullopt;
  return std::to_string(userDefaults_->unsavedChangeCount()) + " change(s) could not be saved: " +
         userDefaults_->saveFailure()->reason;
}

}  // namespace tarn
