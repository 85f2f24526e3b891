// The practice clock of PracticeViewModel: the timer and the stopwatch on the virtual loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/LaunchEnvironment.h"
#include "practice/PracticeFixture.h"
#include "practice/PracticeToolsGrid.h"
#include "practice/PracticeViewModelSheetButtons.h"
#include "practice/PracticeViewModel.h"

namespace tarn {
namespace {

using testing::PracticeFixture;
using Type = PracticeSession::SessionType;

// Drives the practice timer and stopwatch by moving virtual time and checks what the model leaves
// behind: its own counters, the sessions in the daily log, the history, the captured console lines
// and the recorded beeps. Most tests open a model through the fixture, whose clock has a period of
// one virtual second, so a tick count reads as seconds. Time moves only when a test advances the
// loop, so a value read between two advances is exact. The container outlives the model, which
// lets a test release the model and still read what was saved.
class PracticeClockTest : public PracticeFixture {
 protected:
  const std::vector<PracticeSession>& sessions() const { return singletons_->dailyLog()->practiceSessions(); }
};

// Sixty ticks bring the count from 60 to 0, and one more ends the run, so a one-minute timer
// occupies 61 periods while its session still holds 60 seconds.
TEST_F(PracticeClockTest, AOneMinuteTimerCountsDownEndsOneTickAfterZeroAndBeepsThreeTimes) {
  auto model = open();
  model->startTimer(1);
  const Date started = loop_.now();
  EXPECT_TRUE(model->timerIsRunning());
  EXPECT_EQ(model->timerSecondsRemaining(), 60);

  // Reaching zero is not yet the end: the session must not exist until the next tick.
  tick(60);
  EXPECT_EQ(model->timerSecondsRemaining(), 0);
  EXPECT_TRUE(sessions().empty());

  tick();
  std::vector<std::string> want;
  // The expected lines run from 60 to 0 inclusive, 61 lines for 61 ticks.
  for (int remaining = 60; remaining >= 0; --remaining) want.push_back("onTimerTick.secondsRemaining: " + std::to_string(remaining));
  EXPECT_EQ(linesStartingWith("onTimerTick."), want);
  ASSERT_EQ(sessions().size(), 1u);
  EXPECT_EQ(sessions()[0].seconds, 60);
  EXPECT_EQ(sessions()[0].type, Type::timer);
  EXPECT_EQ(sessions()[0].exercise, item_);
  // The date is counted back from the save by the recorded length. With the save at second 61, the
  // session begins at second 1, not at the moment of the start.
  EXPECT_EQ(sessions()[0].date, loop_.now() - 60.0) << "dated 60 seconds before the save";
  EXPECT_EQ(loop_.now() - started, 61.0);
  EXPECT_EQ(beeps_, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(model->timerIsRunning());
  EXPECT_EQ(model->timerSecondsRemaining(), std::nullopt);
  EXPECT_EQ(model->timerMinutesSelection(), 1) << "the last length stays chosen";

  // Emptying the log first means that any tick line found below was written after the end.
  log_.clear();
  tick(3);
  EXPECT_TRUE(linesStartingWith("onTimerTick.").empty()) << "the clock is cancelled";
}

TEST_F(PracticeClockTest, TheEndOfATimerStopsAPlayingMetronomeInsteadOfBeeping) {
  auto model = open();
  model->metronomeViewModel()->setIsPlaying(true);
  ASSERT_TRUE(singletons_->metronome()->isPlaying());
  model->startTimer(1);
  // Sixty counted seconds plus the tick that ends the run.
  tick(61);
  EXPECT_FALSE(singletons_->metronome()->isPlaying());
  EXPECT_FALSE(model->metronomeViewModel()->isVisualBellOn());
  EXPECT_TRUE(beeps_.empty());
}

TEST_F(PracticeClockTest, APausedTimerSavesWhatItCountedAndKeepsItsLength) {
  auto model = open();
  model->startTimer(1);
  tick(15);
  model->setTimerRunning(false);
  tick(30);  // paused: nothing counts
  // 60 less the 15 ticks before the pause; the 30 ticks during it leave the count alone.
  EXPECT_EQ(model->timerSecondsRemaining(), 45);

  model->saveTimer();

  ASSERT_EQ(sessions().size(), 1u);
  // The session gets the elapsed part, 60 - 45 = 15, not the chosen length.
  EXPECT_EQ(sessions()[0].seconds, 15);
  EXPECT_EQ(model->timerMinutesSelection(), 1);
  const auto tool = model->practiceToolsGrid().timer;
  EXPECT_EQ(tool.menuOptions().size(), 11u) << "the idle menu of lengths";
  EXPECT_EQ(tool.timeText(), std::nullopt);
}

TEST_F(PracticeClockTest, ResumingStartsANewClockWhoseFirstTickIsOnePeriodLater) {
  auto model = open();
  model->startTimer(2);
  // Half a period passes before the pause. A clock that kept its phase would tick at 1.0 s, but
  // the resume at 0.5 s moves the first tick to 1.5 s, so at 1.4 s the count is still 120.
  loop_.advance(0.5);
  model->setTimerRunning(false);
  model->setTimerRunning(true);
  loop_.advance(0.9);
  EXPECT_EQ(model->timerSecondsRemaining(), 120) << "the half period before the pause is not counted";
  loop_.advance(0.1);
  EXPECT_EQ(model->timerSecondsRemaining(), 119);
}

// Both ways of finishing apply the same minimum: two counted seconds leave neither a session nor a
// history event, yet the clocks go back to idle.
TEST_F(PracticeClockTest, RunsUnderThreeSecondsAreNotRecordedButStillStop) {
  auto model = open();
  model->startTimer(1);
  tick(2);
  model->saveTimer();
  model->startStopwatch();
  tick(2);
  model->finishStopwatch(2);
  EXPECT_TRUE(sessions().empty());
  EXPECT_FALSE(model->timerIsRunning());
  EXPECT_FALSE(model->stopwatchIsRunning());
  EXPECT_EQ(model->stopwatchSeconds(), std::nullopt);
  EXPECT_TRUE(singletons_->history()->events().empty());
}

TEST_F(PracticeClockTest, StartingAClockRecordsTheRunInProgressFirst) {
  enum class Clock { timer, stopwatch };
  struct Case {
    const char* name;
    Clock first;
    int ticks;
    bool pauseFirst;
    Clock second;
    std::optional<std::int64_t> recorded;  // seconds of the first run's session, if any
  };
  // The table covers both orders, a restart of the same kind and a paused first run. The last row
  // stays under the three-second minimum, so the switch must happen without a session.
  const Case cases[] = {
      {"timer, then the stopwatch", Clock::timer, 10, false, Clock::stopwatch, 10},
      {"stopwatch, then a timer", Clock::stopwatch, 60, false, Clock::timer, 60},
      {"paused stopwatch, then a timer", Clock::stopwatch, 45, true, Clock::timer, 45},
      {"timer, then another timer", Clock::timer, 30, false, Clock::timer, 30},
      {"stopwatch, then the stopwatch again", Clock::stopwatch, 20, false, Clock::stopwatch, 20},
      {"a run under 3 seconds", Clock::stopwatch, 2, false, Clock::timer, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The daily log is shared by all passes of this loop, so each pass compares against the size
    // it found rather than against a fixed number.
    const std::size_t before = sessions().size();
    auto model = open();
    // Five minutes is longer than any first run in the table, so no timer ends by itself before
    // the second start.
    const auto start = [&](Clock clock) { clock == Clock::timer ? model->startTimer(5) : model->startStopwatch(); };
    start(c.first);
    tick(c.ticks);
    if (c.pauseFirst) {
      model->setStopwatchRunning(false);
      // Ticks during the pause must not be recorded: the paused row expects 45, not 50.
      tick(5);
    }

    // The first run is neither saved nor cancelled here; the second start alone has to record it.
    start(c.second);

    if (c.recorded) {
      ASSERT_EQ(sessions().size(), before + 1);
      EXPECT_EQ(sessions().back().seconds, *c.recorded);
      EXPECT_EQ(sessions().back().type, c.first == Clock::timer ? Type::timer : Type::stopwatch);
    } else {
      EXPECT_EQ(sessions().size(), before);
    }
    // The second clock starts afresh and alone.
    if (c.second == Clock::timer) {
      // A full 5 * 60 = 300 also proves the restart in the timer-to-timer row, where a continued
      // run would show 270.
      EXPECT_EQ(model->timerSecondsRemaining(), 300);
      EXPECT_EQ(model->stopwatchSeconds(), std::nullopt);
    } else {
      // Zero means started and not yet ticked, while an empty value means idle.
      EXPECT_EQ(model->stopwatchSeconds(), 0);
      EXPECT_EQ(model->timerSecondsRemaining(), std::nullopt);
      EXPECT_EQ(model->timerMinutesSelection(), std::nullopt);
    }
    log_.clear();
    tick(4);
    // When both clocks are of the same kind they log under the same prefix, so the exact count
    // matters: a surviving first clock would add lines beyond the four.
    EXPECT_EQ(linesStartingWith(c.second == Clock::timer ? "onTimerTick." : "stopwatchSeconds: ").size(), 4u)
        << "one clock ticks";
    EXPECT_TRUE(linesStartingWith(c.second == Clock::timer ? "stopwatchSeconds: " : "onTimerTick.").empty())
        << "the other's clock ended";
    // Cancelling drops the second run, so no part of it is saved when the model is released at the
    // end of the pass.
    model->cancelTimer();
    model->cancelStopwatch();
  }
}

TEST_F(PracticeClockTest, AStopwatchRunThenAChosenTimerCountsInTheHistory) {
  auto model = open();
  model->startStopwatch();
  tick(60);
  // Starts through the action of the grid's tool, so the tool's path also has to record the
  // stopwatch run.
  model->practiceToolsGrid().timer.onStart(5);
  ASSERT_EQ(singletons_->history()->events().size(), 1u);
  // The history counts in minutes: 60 ticks give 1.
  EXPECT_EQ(singletons_->history()->events()[0].practiceTime, 1);
  EXPECT_EQ(model->sheetButtons().historyText(), "01:00 today");
}

TEST_F(PracticeClockTest, ATimerOfZeroOrFewerMinutesIsRefusedAndLeavesTheStopwatchRunning) {
  auto model = open();
  model->startStopwatch();
  tick(5);
  // The largest value is positive but refused too: multiplied by 60 it would not fit in 64 bits.
  for (const std::int64_t minutes : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{-60},
                                     std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    SCOPED_TRACE(minutes);
    model->startTimer(minutes);
    EXPECT_FALSE(model->timerIsRunning());
    EXPECT_EQ(model->timerMinutesSelection(), std::nullopt);
    EXPECT_EQ(model->timerSecondsRemaining(), std::nullopt);
  }
  log_.clear();
  tick(3);
  EXPECT_TRUE(linesStartingWith("onTimerTick.").empty()) << "no timer clock was started";
  EXPECT_TRUE(beeps_.empty());
  EXPECT_TRUE(sessions().empty());
  // 5 ticks before the refusals plus 3 after; the loop in between takes no virtual time.
  EXPECT_EQ(model->stopwatchSeconds(), 8) << "a refused timer leaves the stopwatch alone";
}

TEST_F(PracticeClockTest, AResumeOfAClockThatIsNotPausedDoesNothing) {
  auto model = open();
  model->setTimerRunning(true);  // idle
  model->setStopwatchRunning(true);
  EXPECT_FALSE(model->timerIsRunning());
  EXPECT_FALSE(model->stopwatchIsRunning());
  log_.clear();
  tick(3);
  EXPECT_TRUE(linesStartingWith("onTimerTick.").empty());
  EXPECT_TRUE(linesStartingWith("stopwatchSeconds: ").empty());

  model->startTimer(1);
  // The resume falls halfway through the first period. Had it restarted the clock, the first tick
  // would come at 1.5 s and the count would still be 60 here.
  loop_.advance(0.5);
  model->practiceToolsGrid().timer.onResume();  // running: the clock goes on as it was
  loop_.advance(0.5);
  EXPECT_EQ(model->timerSecondsRemaining(), 59) << "the first tick came one period after the start";
}

TEST_F(PracticeClockTest, CancellingDropsTheRun) {
  auto model = open();
  model->startTimer(1);
  // Thirty seconds is well over the recording minimum, so an empty log can only come from the
  // cancel.
  tick(30);
  model->cancelTimer();
  EXPECT_EQ(model->timerMinutesSelection(), std::nullopt);
  EXPECT_EQ(model->timerSecondsRemaining(), std::nullopt);
  model->startStopwatch();
  tick(30);
  model->cancelStopwatch();
  EXPECT_EQ(model->stopwatchSeconds(), std::nullopt);
  tick(3);
  EXPECT_TRUE(sessions().empty());
}

TEST_F(PracticeClockTest, TheStopwatchRecordsItsOwnCountAndLogsItsFlag) {
  auto model = open();
  model->startTimer(1);  // the stopwatch's flag is set false while already false
  // The setter logs on every write, even when the value does not change.
  EXPECT_EQ(linesStartingWith("stopwatchIsTicking: "), (std::vector<std::string>{"stopwatchIsTicking: false"}));
  model->startStopwatch();
  tick(7);
  EXPECT_EQ(linesStartingWith("stopwatchSeconds: ").back(), "stopwatchSeconds: 7");

  // The argument disagrees with the count on purpose: the session must take the 7 counted ticks.
  // The timer started above had no ticks, so it adds no session.
  model->finishStopwatch(999);

  ASSERT_EQ(sessions().size(), 1u);
  EXPECT_EQ(sessions()[0].seconds, 7);
  EXPECT_EQ(sessions()[0].type, Type::stopwatch);
  EXPECT_EQ(linesStartingWith("stopwatchIsTicking: ").back(), "stopwatchIsTicking: false");
}

TEST_F(PracticeClockTest, AStopwatchTickWithoutACountLogsMinusOne) {
  auto model = open();
  // The tick handler is called directly while idle. It must not create a count, and the log shows
  // -1 in place of the absent value.
  model->onStopwatchTick();
  EXPECT_EQ(model->stopwatchSeconds(), std::nullopt);
  EXPECT_TRUE(log_.hasConsoleLine("stopwatchSeconds: -1"));
  model->onTimerTick();
  EXPECT_TRUE(log_.hasConsoleLine("onTimerTick.earlyReturn"));
}

TEST_F(PracticeClockTest, ReleasingThePausedStopwatchRecordsItsCount) {
  auto model = open();
  model->startStopwatch();
  tick(125);
  model->setStopwatchRunning(false);
  tick(10);
  // Drops the test's only pointer to the model, so the recording happens during its destruction.
  model.reset();
  ASSERT_EQ(sessions().size(), 1u);
  EXPECT_EQ(sessions()[0].seconds, 125);
  EXPECT_EQ(sessions()[0].type, Type::stopwatch);
  ASSERT_EQ(singletons_->history()->events().size(), 1u);
  // Only whole minutes count: 125 seconds give 2.
  EXPECT_EQ(singletons_->history()->events()[0].practiceTime, 2);
}

TEST_F(PracticeClockTest, SavingTwiceRecordsOnce) {
  auto model = open();
  model->startStopwatch();
  tick(90);
  model->saveAndStopRunningSessionIfAble();
  model->saveAndStopRunningSessionIfAble();
  model.reset();
  EXPECT_EQ(sessions().size(), 1u);
  // Two explicit calls and one made while the model is released; only the first finds a run to
  // record.
  EXPECT_EQ(linesEqualTo("PracticeViewModel.saveAndStopRunningSessionIfAble"), 3u) << "logged on every call";
}

TEST_F(PracticeClockTest, UnderUITestingAOneMinuteTimerEndsAboutTwoSecondsAfterItStarts) {
  LaunchEnvironment environment({{"tarn", "UI_TESTING"}, std::nullopt, &loop_.virtualClock()});
  ASSERT_TRUE(environment.isUITesting());
  // Built without the fixture's helper, because the tick publisher has to come from the launch
  // environment.
  auto model = PracticeViewModel::make(*singletons_, item_,
                                       {[&environment] { return environment.makeTickPublisher(); },
                                        [this](int index) { beeps_.push_back(index); }});
  model->startTimer(1);
  loop_.advance(2.0);
  EXPECT_TRUE(sessions().empty());
  // At 30 ticks a second, 60 ticks take 2.0 s and the ending 61st comes 1/30 s later. The extra
  // nanosecond keeps floating-point rounding from stopping just short of it.
  loop_.advance(1.0 / 30.0 + 1e-9);
  ASSERT_EQ(sessions().size(), 1u);
  EXPECT_EQ(sessions()[0].seconds, 60) << "each tick counts one second";
  EXPECT_EQ(beeps_.size(), 3u);
}

// --- The road of one practice session ------------------------------------------------------------

TEST_F(PracticeClockTest, AFiveMinuteTimerLandsInTheDailyLogAndTheHistory) {
  auto model = open();
  const auto grid = model->practiceToolsGrid();
  const auto options = grid.timer.menuOptions();
  const auto five = std::find_if(options.begin(), options.end(), [](const auto& option) { return option.title == "5:00"; });
  // Must be fatal, since the iterator is dereferenced next.
  ASSERT_NE(five, options.end());
  EXPECT_EQ(five->accessibilityLabel, "5 minute timer");
  five->action();
  EXPECT_EQ(model->timerSecondsRemaining(), 300);
  EXPECT_EQ(model->sheetButtons().historyText(), "00:00 today");

  // 5 * 60 counted ticks and the one that ends the run.
  tick(301);

  ASSERT_EQ(sessions().size(), 1u);
  EXPECT_EQ(sessions()[0].seconds, 300);
  const auto& events = singletons_->history()->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].exerciseName, item_.name);
  EXPECT_EQ(events[0].practiceTime, 5);
  EXPECT_EQ(model->recentPracticeSessions().size(), 1u);
  EXPECT_EQ(model->sheetButtons().historyText(), "05:00 today");
  EXPECT_EQ(beeps_, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace tarn
