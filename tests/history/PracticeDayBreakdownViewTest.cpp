/*
 * Builds the day breakdown and the month report as node trees in a test host and reads what they
 * show. The host runs the body function given to show on each build, so a test can force a rebuild
 * and see what is kept across it.
 */
#include "history/PracticeDayBreakdownView.h"

#include <gtest/gtest.h>

#include "history/HistoryTestSupport.h"
#include "history/MonthReportView.h"
#include "platform/ui/TestDriver.h"

namespace tarn {
namespace {

using ui::byKind;
using ui::byText;
using ui::Kind;

class ReadOnlyScreens : public testing::HistoryTest {
 protected:
  ui::TestDriver& show(std::function<ui::Node()> body) {
    body_ = std::move(body);
    host_ = std::make_unique<ui::Host>([this](ui::Scope&) { return body_(); });
    driver_ = std::make_unique<ui::TestDriver>(*host_);
    return *driver_;
  }
  // Members are destroyed in reverse order: the driver goes before the host it refers to, and the
  // host before the body it calls.
  std::function<ui::Node()> body_;
  std::unique_ptr<ui::Host> host_;
  std::unique_ptr<ui::TestDriver> driver_;
};

TEST_F(ReadOnlyScreens, ADayBreakdownShowsACaptionOnlyForThumbsCounts) {
  const DayOfEvents day{at(2024, 3, 15),
                        {event(at(2024, 3, 15, 18), "Scales", 75, 3, 1), event(at(2024, 3, 15, 9), "Etude", 45, 0, 0)}};
  // Counts the runs of the factory, not of the body. The body may run again at the rebuild below;
  // the factory must not.
  int made = 0;
  auto& ui = show([&] {
    return PracticeDayBreakdownView{[&] {
             ++made;
             return std::make_shared<PracticeDayBreakdownViewModel>(day);
           }}
        .body();
  });
  EXPECT_EQ(ui.texts(byKind(Kind::Text)),
            (std::vector<std::string>{"Etude, 45m", "Scales, 1h 15m", "\U0001F44D 3 \U0001F44E 1"}));
  const ui::Node& caption = ui.the(byText("\U0001F44D 3 \U0001F44E 1"));
  EXPECT_EQ(caption.prop("font")["style"], "caption");
  EXPECT_EQ(caption.prop("lineLimit"), 1);
  EXPECT_EQ(ui.the(byText("Etude, 45m")).prop("lineLimit"), nullptr);
  EXPECT_FALSE(ui.exists(byKind(Kind::Button)));
  host_->setNeedsRebuild();
  ui.drain();
  EXPECT_EQ(made, 1) << "the screen owns the one model it made";
}

TEST_F(ReadOnlyScreens, AnEmptyMonthReportIsOneEmptySection) {
  auto& ui = show([&] {
    return MonthReportView{std::make_shared<MonthReportViewModel>(singletons().history(), MonthOfEvents{at(2024, 3, 1), {}})}
        .body();
  });
  // No events select the single-item mode, whose section is drawn even without rows.
  EXPECT_EQ(ui.count(byKind(Kind::Section)), 1u);
  EXPECT_FALSE(ui.exists(byKind(Kind::Text)));
}

}  // namespace
}  // namespace tarn
