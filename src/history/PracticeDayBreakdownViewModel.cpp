/*
 * Copies a day's events, sorts the copy and wraps each event in a row, whose texts are then worked
 * out at each call from the event it holds.
 */
#include "history/PracticeDayBreakdownViewModel.h"

#include <algorithm>

#include "model/DateFormats.h"

namespace tarn {

std::string PracticeDayBreakdownViewModel::Row::title() const {
  return event.exerciseName + ", " + formattedPracticeTime(event.practiceTime);
}

std::optional<std::string> PracticeDayBreakdownViewModel::Row::subtitle() const {
  std::string text;
  if (event.thumbsUp && *event.thumbsUp != 0) text = "\U0001F44D " + std::to_string(*event.thumbsUp);
  // Counts of 3 up and 0 down give only the first part. With 0 up and 1 down the text is still
  // empty here, so no space precedes the second part.
  if (event.thumbsDown && *event.thumbsDown != 0) {
    if (!text.empty()) text += " ";
    text += "\U0001F44E " + std::to_string(*event.thumbsDown);
  }
  if (text.empty()) return std::nullopt;
  return text;
}

PracticeDayBreakdownViewModel::PracticeDayBreakdownViewModel(const DayOfEvents& dayOfEvents) {
  // A copy of its own, since the sort works in place and the caller's day is const.
  std::vector<HistoryEvent> events = dayOfEvents.events.toVector();
  sortedByDate(events);
  rows_.reserve(events.size());
  for (HistoryEvent& event : events) rows_.push_back(Row{std::move(event)});
}

void PracticeDayBreakdownViewModel::sortedByDate(std::vector<HistoryEvent>& events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const HistoryEvent& a, const HistoryEvent& b) { return a.date < b.date; });
}

}  // namespace tarn
