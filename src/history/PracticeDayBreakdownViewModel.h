// PracticeDayBreakdownViewModel: the model of one day's breakdown: one row per history event of
// the day, oldest first, with the item's name and minutes ("Scales, 1h 15m") and the thumbs
// counts recorded with it ("👍 3 👎 1"). Reached from a day row of the practice-time detail and
// from a row of a several-item month report (then the day holds one item's events only); made by
// the Coordinator (makePracticeDayBreakdownViewModel). Fixed once made: it follows no later
// change of the history. Writes nothing to the console. Main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/DayOfEvents.h"
#include "model/HistoryEvent.h"
#include "platform/foundation/Uuid.h"
#include "platform/reactive/ObservableObject.h"

namespace tarn {

class PracticeDayBreakdownViewModel final : public ObservableObject {
 public:
  struct Row {
    HistoryEvent event;

    const Uuid& id() const { return event.id; }
    /// The item's name, ", " and the event's practice time ("Scales, 1h 15m").
    std::string title() const;
    /// "👍 " and the thumbs-up count, then "👎 " and the thumbs-down count, joined by one space,
    /// each only when present and not 0; none when neither is.
    std::optional<std::string> subtitle() const;

    friend bool operator==(const Row&, const Row&) = default;
  };

  explicit PracticeDayBreakdownViewModel(const DayOfEvents& dayOfEvents);

  /// One row per event, oldest first; events of equal dates keep their given order.
  const std::vector<Row>& rows() const { return rows_; }

  /// Orders `events` by date, oldest first, with a stable sort.
  static void sortedByDate(std::vector<HistoryEvent>& events);

 private:
  std::vector<Row> rows_;
};

}  // namespace tarn
