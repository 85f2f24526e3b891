// PreferredTimeRange: the statistics window the user chose last, one value in the user-defaults
// store shared by the History tab (HistoryViewModel) and the practice list's sort by practice
// time; each reads it when built or reloaded and writes it whenever it sets its range.
//
// Stored form: a data value under "preferredTimeRange" holding the JSON text of the TimeRange,
// the bare raw value ("30"). Reading never fails: a missing value, a value of another kind, text
// that is not a TimeRange (not JSON, "14", a fraction) give last7Days silently; a stored 90
// (last90Days, which no offered choice produces) gives last7Days after the console line
// "Unable to use saved timeRange, likely experimental". A read changes nothing stored; a write
// first keeps a value that cannot be read as a range aside under "preferredTimeRange.unreadable"
// (see model/StoredJson.h).
// Main thread (the store's rule).
#pragma once

#include <string_view>

#include "model/TimeRange.h"
#include "platform/defaults/UserDefaults.h"

namespace tarn {

struct PreferredTimeRange {
  static constexpr std::string_view kKey = "preferredTimeRange";
  static constexpr TimeRange kDefault = TimeRange::last7Days;

  /// The stored range, or last7Days (see the header comment).
  static TimeRange read(const UserDefaults& defaults);
  /// Stores `range`, replacing any earlier value. Nothing is reported.
  static void write(UserDefaults& defaults, TimeRange range);
  /// Whether the stored value is exactly what write(range) stores, so that writing it again
  /// would change nothing.
  static bool isStoredAs(const UserDefaults& defaults, TimeRange range);
};

}  // namespace tarn
