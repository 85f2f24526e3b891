// The practice clock of PracticeViewModel: the count-down timer, the stopwatch, recording their
// runs and the end-of-timer signal.
#include <string>
#include <utility>

#include "model/History.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "practice/PracticeViewModel.h"

namespace tarn {

// --- Timer -----------------------------------------------------------------------------------

void PracticeViewModel::setTimerRunning(bool isRunning) {
  timerIsRunning_ = isRunning;
  // No comparison with the old value: every true subscribes a new clock.
  if (isRunning) {
    subscribeTimerClock();
  } else {
    cancellableTimer_.cancel();
  }
}

void PracticeViewModel::subscribeTimerClock() {
  // Replacing the handle ends the subscription stored before.
  cancellableTimer_ = services_.makeTickPublisher().sink([weak = weak_from_this()](const Date&) {
    if (auto self = weak.lock()) self->onTimerTick();
  });
}

void PracticeViewModel::onTimerTick() {
  const auto& remaining = timerSecondsRemaining();
  if (!timerMinutesSelection() || !remaining || *remaining < 0) {
    log::console("onTimerTick.earlyReturn");
    return;
  }
  const std::int64_t seconds = *remaining;
  log::console("onTimerTick.secondsRemaining: " + std::to_string(seconds));
  if (seconds == 0) {
    saveAndStopRunningSessionIfAble();
    signalTimerFinished();
    return;
  }
  timerSecondsRemaining_ = seconds - 1;
}

void PracticeViewModel::startTimer(std::int64_t minutes) {
  setStopwatchRunning(false);
  stopwatchSeconds_ = std::nullopt;  // a stopwatch run is dropped unrecorded
  setTimerRunning(true);
  timerMinutesSelection_ = minutes;
  timerSecondsRemaining_ = minutes * 60;
}

void PracticeViewModel::saveTimer() { saveAndStopRunningSessionIfAble(); }

void PracticeViewModel::cancelTimer() {
  setTimerRunning(false);
  timerMinutesSelection_ = std::nullopt;
  timerSecondsRemaining_ = std::nullopt;
}

// --- Stopwatch -------------------------------------------------------------------------------

void PracticeViewModel::setStopwatchRunning(bool isRunning) {
  const bool old = stopwatchIsRunning_.get();
  stopwatchIsRunning_ = isRunning;
  log::console(std::string("stopwatchIsTicking: ") + (isRunning ? "true" : "false"));
  if (isRunning == old) return;
  if (isRunning) {
    subscribeStopwatchClock();
  } else {
    cancellableStopwatch_.cancel();
  }
}

void PracticeViewModel::subscribeStopwatchClock() {
  cancellableStopwatch_ = services_.makeTickPublisher().sink([weak = weak_from_this()](const Date&) {
    if (auto self = weak.lock()) self->onStopwatchTick();
  });
}

void PracticeViewModel::onStopwatchTick() {
  const auto seconds = stopwatchSeconds();
  stopwatchSeconds_ = seconds ? std::optional<std::int64_t>(*seconds + 1) : std::nullopt;
  log::console("stopwatchSeconds: " + std::to_string(stopwatchSeconds().value_or(-1)));
}

void PracticeViewModel::startStopwatch() {
  setStopwatchRunning(true);
  stopwatchSeconds_ = 0;
  setTimerRunning(false);
  timerMinutesSelection_ = std::nullopt;
  timerSecondsRemaining_ = std::nullopt;  // a timer run is dropped unrecorded
}

void PracticeViewModel::finishStopwatch(std::int64_t /*seconds*/) {
  // The model's own count is what was practised; a face's value may be a tick old.
  saveAndStopRunningSessionIfAble();
}

void PracticeViewModel::cancelStopwatch() {
  setStopwatchRunning(false);
  stopwatchSeconds_ = std::nullopt;
}

// --- Recording -------------------------------------------------------------------------------

void PracticeViewModel::saveAndStopRunningSessionIfAble() {
  log::console("PracticeViewModel.saveAndStopRunningSessionIfAble");
  const Date now = mainQueue().clock().now();
  const auto minutes = timerMinutesSelection();
  const auto remaining = timerSecondsRemaining();
  if (minutes && remaining) {
    const std::int64_t seconds = *minutes * 60 - *remaining;
    if (auto session = PracticeSession::create(now, exercise(), seconds, PracticeSession::SessionType::timer)) {
      singletons_.history()->recordSession(*session);
    }
    setTimerRunning(false);
    timerSecondsRemaining_ = std::nullopt;  // the minutes stay: the last length chosen
    return;
  }
  if (const auto counted = stopwatchSeconds()) {
    if (auto session = PracticeSession::create(now, exercise(), *counted, PracticeSession::SessionType::stopwatch)) {
      singletons_.history()->recordSession(*session);
    }
    setStopwatchRunning(false);
    stopwatchSeconds_ = std::nullopt;
  }
}

void PracticeViewModel::signalTimerFinished() {
  if (metronomeViewModel_->metronome()->isPlaying()) {
    metronomeViewModel_->setIsPlaying(false);
    return;
  }
  for (int index = 0; index < 3; ++index) services_.scheduleBeep(index);
}

}  // namespace tarn
