/*
 * Mounts a small view in a UI host and checks that its builder can fetch a coordinator from the
 * environment and use what it returns. The test double answers view requests with plain text nodes
 * and view-model requests with null, so the text on screen shows which method ran. Data flows from
 * an exercise into a destination value, through the installed coordinator, to a text node that the
 * driver looks up.
 */
#include "navigation/Coordinator.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/defaults/UserDefaultsMemory.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/ui/Host.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Views.h"

namespace tarn {
namespace {

// A coordinator that builds text screens: enough to see that views reach it through the
// environment under the interface type.
class TextCoordinator final : public Coordinator {
 public:
  // Only a reference is kept, so the Singletons passed in must outlive this coordinator.
  explicit TextCoordinator(const Singletons& singletons) : singletons_(singletons) {}
  const Singletons& singletons() const override { return singletons_; }
  std::shared_ptr<PracticeViewModel> makePracticeViewModel(const Exercise&) const override { return nullptr; }
  ui::Node practiceDestination(const Destinations::FromPracticeList& destination) const override {
    return ui::Text("practice " + destination.asPractice().exercise.name);
  }
  ui::Node historyDestination(const Destinations::FromHistoryView&) const override { return ui::Text("history"); }
  std::shared_ptr<PracticeTimeDetailViewModel> makePracticeTimeDetailViewModel(const std::optional<Exercise>&,
                                                                               TimeRange) const override {
    return nullptr;
  }
  std::shared_ptr<TopExercisesDetailViewModel> makeTopExercisesDetailViewModel(TimeRange) const override {
    return nullptr;
  }
  ui::Node practiceTimeDetailDestination(const Destinations::FromPracticeTimeDetailView&) const override {
    return ui::Text("detail");
  }
  std::shared_ptr<PracticeDayBreakdownViewModel> makePracticeDayBreakdownViewModel(
      const DayOfEvents&) const override {
    return nullptr;
  }
  ui::Node monthReportDestination(const Destinations::FromMonthReport&) const override { return ui::Text("day"); }

 private:
  const Singletons& singletons_;
};

TEST(Coordinator, ViewsReachTheInstalledCoordinatorThroughTheEnvironment) {
  VirtualMainLoop loop;
  // The options hold the address of the loop's clock, so the loop is declared first and destroyed
  // last.
  auto singletons = Singletons::make(std::make_shared<UserDefaultsMemory>(),
                                     Singletons::Options{&loop.clock(), audio::OutputChoice::Offline});
  const Exercise item{"Scales", Uuid::random()};
  ui::Host host([&item](ui::Scope& scope) {
    return Coordinator::from(scope)->practiceDestination(Destinations::FromPracticeList::practice(item));
  });
  // The builder dereferences the coordinator it looks up without a null check, so one must be
  // installed before the view is built.
  Coordinator::install(host.environment(), std::make_shared<TextCoordinator>(*singletons));
  ui::TestDriver driver(host);
  // practiceDestination joins "practice " and the exercise name "Scales", so finding this text
  // proves that the call reached TextCoordinator with the right item.
  EXPECT_TRUE(driver.exists(ui::byText("practice Scales")));
}

}  // namespace
}  // namespace tarn
