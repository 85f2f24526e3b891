// DailyLogSectionView: the practice list's daily-log section: a collapsible section (starting
// expanded) under a tappable header of the model's title, one row per model row, each a link to
// the practice screen carrying the row's session, showing the item's name and the duration, with
// one trailing swipe action, "archive" (a full swipe runs it). The expanded flag is view state of
// this section's identity, so a section that leaves the list and comes back starts expanded.
// Main thread.
#pragma once

#include "app/PracticeListDailyLogSection.h"
#include "platform/ui/Node.h"

namespace tarn {

struct DailyLogSectionView {
  PracticeListDailyLogSection viewModel;

  /// A component "DailyLogSection".
  ui::Node body() const;
  /// One row's link (its label and swipe action).
  static ui::Node row(const PracticeListDailyLogSection::Row& row);
};

}  // namespace tarn
