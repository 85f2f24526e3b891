// The practice clock of PracticeViewModel: the timer and the stopwatch on the virtual loop.
#include <gtest/gtest.h>

#include <memory>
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

class PracticeClockTest : public PracticeFixture {
 protected:
  const std::vector<PracticeSession>& sessions() const { return singletons_->dailyLog()->practiceSessions(); }
};

TEST_F(PracticeClockTest, AOneMinuteTimerCountsDownEndsOneTickAfterZeroAndBeepsThreeTimes) {
  auto model = open();
  model->startTimer(1);
  const Date started = loop_.now();
  EXPECT_TRUE(model->timerIsRunning());
  EXPECT_EQ(model->timerSecondsRemaining(), 60);

  tick(60);
  EXPECT_EQ(model->timerSecondsRemaining(), 0);
  EXPECT_TRUE(sessions().empty());

  tick();
  std::vector<std::string> want;
  for (int remaining = 60; remaining >= 0; --remaining) want.push_back("onTimerTick.secondsRemaining: " + std::to_string(remaining));
  EXPECT_EQ(linesStartingWith("onTimerTick."), want);
  ASSERT_EQ(sessions().size(), 1u);
  EXPECT_EQ(sessions()[0].seconds, 60);
  EXPECT_EQ(sessions()[0].type, Type::timer);
  EXPECT_EQ(sessions()[0].exercise, item_);
  EXPECT_EQ(sessions()[0].date, loop_.now() - 60.0) << "dated 60 seconds before the save";
  EXPECT_EQ(loop_.now() - started, 61.0);
  EXPECT_EQ(beeps_, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(model->timerIsRunning());
  EXPECT_EQ(model->timerSecondsRemaining(), std::nullopt);
  EXPECT_EQ(model->timerMinutesSelection(), 1) << "the last length stays chosen";

  log_.clear();
  tick(3);
  EXPECT_TRUE(linesStartingWith("onTimerTick.").empty()) << "the clock is cancelled";
}

TEST_F(PracticeClockTest, TheEndOfATimerStopsAPlayingMetronomeInsteadOfBeeping) {
  auto model = open();
  model->metronomeViewModel()->setIsPlaying(true);
  ASSERT_TRUE(singletons_->metronome()->isPlaying());
  model->startTimer(1);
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
  EXPECT_EQ(model->timerSecondsRemaining(), 45);

  model->saveTimer();

  ASSERT_EQ(sessions().size(), 1u);
  EXPECT_EQ(sessions()[0].seconds, 15);
  EXPECT_EQ(model->timerMinutesSelection(), 1);
  const auto tool = model->practiceToolsGrid().timer;
  EXPECT_EQ(tool.menuOptions().size(), 11u) << "the idle menu of lengths";
  EXPECT_EQ(tool.timeText(), std::nullopt);
}

TEST_F(PracticeClockTest, ResumingStartsANewClockWhoseFirstTickIsOnePeriodLater) {
  auto model = open();
  model->startTimer(2);
  loop_.advance(0.5);
  model->setTimerRunning(false);
  model->setTimerRunning(true);
  loop_.advance(0.9);
  EXPECT_EQ(model->timerSecondsRemaining(), 120) << "the half period before the pause is not counted";
  loop_.advance(0.1);
  EXPECT_EQ(model->timerSecondsRemaining(), 119);
}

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

TEST_F(PracticeClockTest, StartingOneClockDropsTheOthersRunUnrecorded) {
  auto model = open();
  model->startTimer(5);
  tick(10);
  model->startStopwatch();
  EXPECT_FALSE(model->timerIsRunning());
  EXPECT_EQ(model->timerMinutesSelection(), std::nullopt);
  EXPECT_EQ(model->timerSecondsRemaining(), std::nullopt);
  tick(20);
  EXPECT_EQ(model->stopwatchSeconds(), 20);

  model->startTimer(1);
  EXPECT_FALSE(model->stopwatchIsRunning());
  EXPECT_EQ(model->stopwatchSeconds(), std::nullopt);
  tick(5);
  EXPECT_EQ(model->timerSecondsRemaining(), 55);
  EXPECT_EQ(linesStartingWith("stopwatchSeconds: ").size(), 20u) << "the stopwatch's clock ended";
  EXPECT_TRUE(sessions().empty());
}

TEST_F(PracticeClockTest, CancellingDropsTheRun) {
  auto model = open();
  model->startTimer(1);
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
  EXPECT_EQ(linesStartingWith("stopwatchIsTicking: "), (std::vector<std::string>{"stopwatchIsTicking: false"}));
  model->startStopwatch();
  tick(7);
  EXPECT_EQ(linesStartingWith("stopwatchSeconds: ").back(), "stopwatchSeconds: 7");

  model->finishStopwatch(999);

  ASSERT_EQ(sessions().size(), 1u);
  EXPECT_EQ(sessions()[0].seconds, 7);
  EXPECT_EQ(sessions()[0].type, Type::stopwatch);
  EXPECT_EQ(linesStartingWith("stopwatchIsTicking: ").back(), "stopwatchIsTicking: false");
}

TEST_F(PracticeClockTest, AStopwatchTickWithoutACountLogsMinusOne) {
  auto model = open();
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
  model.reset();
  ASSERT_EQ(sessions().size(), 1u);
  EXPECT_EQ(sessions()[0].seconds, 125);
  EXPECT_EQ(sessions()[0].type, Type::stopwatch);
  ASSERT_EQ(singletons_->history()->events().size(), 1u);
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
  EXPECT_EQ(linesEqualTo("PracticeViewModel.saveAndStopRunningSessionIfAble"), 3u) << "logged on every call";
}

TEST_F(PracticeClockTest, UnderUITestingAOneMinuteTimerEndsAboutTwoSecondsAfterItStarts) {
  LaunchEnvironment environment({{"tarn", "UI_TESTING"}, std::nullopt, &loop_.virtualClock()});
  ASSERT_TRUE(environment.isUITesting());
  auto model = PracticeViewModel::make(*singletons_, item_,
                                       {[&environment] { return environment.makeTickPublisher(); },
                                        [this](int index) { beeps_.push_back(index); }});
  model->startTimer(1);
  loop_.advance(2.0);
  EXPECT_TRUE(sessions().empty());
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
  ASSERT_NE(five, options.end());
  EXPECT_EQ(five->accessibilityLabel, "5 minute timer");
  five->action();
  EXPECT_EQ(model->timerSecondsRemaining(), 300);
  EXPECT_EQ(model->sheetButtons().historyText(), "0:00 today");

  tick(301);

  ASSERT_EQ(sessions().size(), 1u);
  EXPECT_EQ(sessions()[0].seconds, 300);
  const auto& events = singletons_->history()->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].exerciseName, item_.name);
  EXPECT_EQ(events[0].practiceTime, 5);
  EXPECT_EQ(model->recentPracticeSessions().size(), 1u);
  EXPECT_EQ(model->sheetButtons().historyText(), "5:00 today");
  EXPECT_EQ(beeps_, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace tarn
