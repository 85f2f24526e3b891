/*
 * Renders the range picker in a host, bound to a published range, and uses the driver to read its
 * segments and select among them. The greatest range decides how many segments appear, and a
 * selection travels through the binding back into the published value, which the tests then read.
 */
#include "history/TimeRangePicker.h"

#include <gtest/gtest.h>

#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/ui/PublishedBinding.h"
#include "platform/ui/TestDriver.h"

namespace tarn {
namespace {

using ui::byKind;
using ui::Kind;

struct Picker : ::testing::Test {
  VirtualMainLoop loop;
  Published<TimeRange> range{TimeRange::allMonths};
  TimeRange greatest = TimeRange::last12Months;
  // The closure reads range and greatest at each rendering, so both are declared before the host
  // and outlive it.
  ui::Host host{[this](ui::Scope&) { return TimeRangePicker{ui::binding(range), greatest}.body(); }};
  ui::TestDriver driver{host};
};

TEST_F(Picker, OffersTheRangesUpToTheGreatest) {
  const ui::Node& picker = driver.the(byKind(Kind::Picker));
  EXPECT_EQ(picker.prop("title"), "Time Range");
  EXPECT_EQ(picker.prop("style"), "segmented");
  EXPECT_EQ(driver.texts(byKind(Kind::Segment)), (std::vector<std::string>{"7 Days", "30 Days", "12 Months"}));
  EXPECT_EQ(picker.prop("selectedIndex"), nullptr) << "allMonths has no segment here";

  driver.selectSegment(byKind(Kind::Picker), "30 Days");
  EXPECT_EQ(range.get(), TimeRange::last30Days);
  EXPECT_EQ(driver.the(byKind(Kind::Picker)).prop("selectedIndex"), 1);
}

TEST_F(Picker, AllMonthsAddsTheFourthSegment) {
  // This plain member announces no change. It is set before the published range, so the rendering
  // that follows sees both.
  greatest = TimeRange::allMonths;
  range = TimeRange::last7Days;
  driver.drain();
  EXPECT_EQ(driver.texts(byKind(Kind::Segment)),
            (std::vector<std::string>{"7 Days", "30 Days", "12 Months", "All Months"}));
  driver.selectSegment(byKind(Kind::Picker), "All Months");
  EXPECT_EQ(range.get(), TimeRange::allMonths);
  EXPECT_EQ(driver.the(byKind(Kind::Picker)).prop("selectedIndex"), 3);
}

}  // namespace
}  // namespace tarn
