// The practice clock of PracticeViewModel: the count-down timer, the stopwatch, recording their
// runs and the end-of-timer signal.
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "model/History.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "practice/PracticeViewModel.h"

namespace tarn {

// --- Timer -----------------------------------------------------------------------------------

void PracticeViewModel::setTimerRunning(bool isRunning) {
  // Only a paused timer resumes: a clock for an idle timer would tick for ever finding nothing
  // to count, and a second clock for a running one would lose the part of a period it ran.
  if (isRunning && (!timerSecondsRemaining() || timerIsRunning())) return;
  timerIsRunning_ = isRunning;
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
  if (minutes <= 0 || minutes > std::numeric_limits<std::int64_t>::max() / 60) {
    log::console("PracticeViewModel.startTimer: refused a timer of " + std::to_string(minutes) + " minutes");
    return;
  }
  recordRunsInProgress();
  setStopwatchRunning(false);
  stopwatchSeconds_ = std::nullopt;
  timerMinutesSelection_ = minutes;
  timerSecondsRemaining_ = minutes * 60;
  setTimerRunning(true);
}

void PracticeViewModel::saveTimer() { saveAndStopRunningSessionIfAble(); }

void PracticeViewModel::cancelTimer() {
  setTimerRunning(false);
  timerMinutesSelection_ = std::nullopt;
  timerSecondsRemaining_ = std::nullopt;
}

// --- Stopwatch -------------------------------------------------------------------------------

void PracticeViewModel::setStopwatchRunning(bool isRunning) {
  // Only a started stopwatch runs; a clock without a count would tick for ever.
  if (isRunning && !stopwatchSeconds()) return;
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
  recordRunsInProgress();
  stopwatchSeconds_ = 0;
  setStopwatchRunning(true);
  setTimerRunning(false);
  timerMinutesSelection_ = std::nullopt;
  timerSecondsRemaining_ = std::nullopt;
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

void PracticeViewModel::recordRunsInProgress() {
  // The timer's run is recorded first and the stopwatch's after it, should both be started.
  if (timerSecondsRemaining()) saveAndStopRunningSessionIfAble();
  if (stopwatchSeconds()) saveAndStopRunningSessionIfAble();
}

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
