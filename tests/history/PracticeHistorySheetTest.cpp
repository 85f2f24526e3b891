/*
 * Drives the practice history sheet through a test host: opening it, moving into a day and a
 * month, closing and reopening it. Setting the published flag and draining the loop opens the
 * sheet, and dismissing it writes false back through the binding. The sheet makes its view model
 * through a factory, so the log shows when a new one is made.
 */
#include "history/PracticeHistorySheet.h"

#include <gtest/gtest.h>

#include "history/HistoryTestSupport.h"
#include "history/TestCoordinator.h"
#include "platform/foundation/Log.h"
#include "platform/ui/PublishedBinding.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Views.h"

namespace tarn {
namespace {

using ui::byId;
using ui::byKind;
using ui::byText;
using ui::Kind;

// The practice screen presents the sheet while its flag holds; here a plain flag stands in.
class HistorySheet : public testing::HistoryTest {
 protected:
  ui::TestDriver& show() {
    host_ = std::make_unique<ui::Host>([this](ui::Scope&) {
      // The closures below copy the item, as they can run after this build has returned and its
      // local is gone.
      const Exercise item = scales_;
      return ui::Text("practice screen")
          .sheet(ui::binding(isShowing_),
                 [this, item] {
                   return PracticeHistorySheet{[this, item] {
                            return std::make_shared<PracticeTimeDetailViewModel>(singletons(), item,
                                                                                 TimeRange::last30Days);
                          }}
                       .body();
                 },
                 {ui::Detent::Medium, ui::Detent::Large});
    });
    // The coordinator has to be in the environment before the driver starts working with the host.
    Coordinator::install(host_->environment(), std::make_shared<testing::TestCoordinator>(singletons()));
    driver_ = std::make_unique<ui::TestDriver>(*host_);
    return *driver_;
  }

  Exercise scales_{"Scales", Uuid::random()};
  // Declared before the host, so the flag outlives the sheet that is bound to it.
  Published<bool> isShowing_{false};
  std::unique_ptr<ui::Host> host_;
  std::unique_ptr<ui::TestDriver> driver_;
};

TEST_F(HistorySheet, OpensAt30DaysAndNavigatesWithinTheSheet) {
  // 15 March holds 60 minutes of the item and 45 of another, so a row of 1h rather than 1h 45m
  // shows the filter at work. 10 January lies outside 30 days but inside 12 months.
  setEvents({event(at(2024, 3, 15, 9), "Scales", 60), event(at(2024, 3, 15, 8), "Etude", 45),
             event(at(2024, 1, 10, 8), "Scales", 15)});
  auto& ui = show();
  LogCapture log;
  isShowing_ = true;
  ui.drain();
  EXPECT_EQ(log.consoleLines(), std::vector<std::string>{"PracticeTimeDetailViewModel.init"});
  EXPECT_EQ(ui.the(byKind(Kind::Sheet)).prop("detents"), (ui::Value{"medium", "large"}));
  EXPECT_EQ(ui.the(byKind(Kind::NavigationBar)).prop("title"), "Total Practice Time");
  EXPECT_EQ(ui.the(byKind(Kind::Picker)).prop("selectedIndex"), 1);
  EXPECT_EQ(ui.the(byId("show_average")).prop("isOn"), false);
  EXPECT_TRUE(ui.exists(byText("03/15/24: 1h"))) << "only the item's events";

  ui.tap(byText("03/15/24: 1h"));
  // Limited to the sheet, since the practice screen beneath it has a text of its own.
  EXPECT_EQ(ui.texts(byKind(Kind::Text).within(byKind(Kind::Sheet))), std::vector<std::string>{"Scales, 1h"});
  ui.goBack();

  // A one-item month report: plain lines that push nothing.
  ui.selectSegment(byKind(Kind::Picker), "12 Months");
  ui.tap(byText("Jan 2024: 15m"));
  EXPECT_TRUE(ui.exists(byText("01/10/24: 15m")));
  EXPECT_FALSE(ui.exists(byKind(Kind::NavigationLink).within(byKind(Kind::Sheet))));
  ui.goBack();
  EXPECT_EQ(ui.the(byKind(Kind::Picker)).prop("selectedIndex"), 2) << "the chosen range is kept";

  // Closing and reopening starts again at 30 days with a new model.
  ui.dismissSheet();
  // With the flag still true, setting it below would not be a reopening.
  EXPECT_FALSE(isShowing_.get());
  log.clear();
  isShowing_ = true;
  ui.drain();
  EXPECT_EQ(log.consoleLines(), std::vector<std::string>{"PracticeTimeDetailViewModel.init"});
  EXPECT_EQ(ui.the(byKind(Kind::Picker)).prop("selectedIndex"), 1);
}

}  // namespace
}  // namespace tarn
