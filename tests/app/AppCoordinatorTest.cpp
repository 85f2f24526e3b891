/*
 * Checks the screens and models the coordinator makes, mainly through the init and deinit lines
 * they log, which show how often a model was built or released. Every test gets a new coordinator
 * over the fixture's services and clears the log before the step it measures, so lines from the
 * set-up are not counted.
 */
#include "app/AppCoordinator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "history/PracticeTimeDetailViewModel.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Host.h"
#include "platform/ui/PublishedBinding.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Views.h"

namespace tarn {
namespace {

using ui::byKind;
using ui::Kind;

struct Coordinating : testing::ShellFixture {
  LogCapture log;
  std::shared_ptr<AppCoordinator> coordinator;

  void SetUp() override {
    build();
    coordinator = AppCoordinator::make(*singletons);
  }
  // Counts whole lines equal to `line`; a longer line that merely contains it does not count.
  int count(const std::string& line) const {
    int n = 0;
    for (const auto& each : log.consoleLines()) n += each == line ? 1 : 0;
    return n;
  }
};

TEST_F(Coordinating, EveryBuildOfAMonthReportMakesAFreshModel) {
  singletons->history()->setEvents({event("Scales", 30, 1)});
  const auto month = singletons->history()->monthlyBuckets(12).front();
  log.clear();
  const auto value = Destinations::FromPracticeTimeDetailView::month(month);
  (void)coordinator->practiceTimeDetailDestination(value);
  (void)coordinator->practiceTimeDetailDestination(value);
  // Two calls with the same value give two full pairs, model before view, so nothing is reused
  // between them.
  EXPECT_EQ(log.consoleLines(), (std::vector<std::string>{"MonthReportViewModel.init", "MonthReportView.init",
                                                          "MonthReportViewModel.init", "MonthReportView.init"}));
}

TEST_F(Coordinating, PushedScreensMakeTheirModelOnceWithThePayload) {
  const Exercise scales = item("Scales");
  Published<int> redraws{0};
  // Reading `redraws` ties this content to it, so setting 1 and then 2 asks for two rebuilds of
  // the destination after the first build.
  ui::Host host([&](ui::Scope&) {
    (void)redraws.get();
    return coordinator->historyDestination(Destinations::FromHistoryView::practiceTime(scales, TimeRange::last12Months));
  });
  Coordinator::install(host.environment(), coordinator);
  log.clear();
  ui::TestDriver driver(host);
  redraws.set(1);
  driver.drain();
  redraws.set(2);
  driver.drain();
  EXPECT_EQ(count("PracticeTimeDetailViewModel.init"), 1) << "rebuilding the destination keeps its model";
  EXPECT_EQ(driver.the(byKind(Kind::Picker)).prop("selectedIndex"), 2) << "the carried range goes to the model";
}

TEST_F(Coordinating, ModelsComeFromTheSharedServices) {
  const Exercise scales = item("Scales");
  log.clear();
  auto practice = coordinator->makePracticeViewModel(scales);
  ASSERT_TRUE(practice);
  // Compares addresses: the model must refer to this very container.
  EXPECT_EQ(&practice->singletons(), singletons.get());
  EXPECT_EQ(count("PracticeViewModel.init"), 1);
  auto detail = coordinator->makePracticeTimeDetailViewModel(std::nullopt, TimeRange::last7Days);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->timeRange(), TimeRange::last7Days);
  EXPECT_TRUE(coordinator->makeTopExercisesDetailViewModel(TimeRange::allMonths));
  EXPECT_TRUE(coordinator->makePracticeDayBreakdownViewModel(DayOfEvents{now(), {}}));
  // This pointer has to be the last owner: a reference kept by the coordinator would hold back the
  // deinit line.
  practice.reset();
  EXPECT_EQ(count("PracticeViewModel.deinit"), 1);
}

}  // namespace
}  // namespace tarn
