// groupedByDay: the one routine that sorts dated records (history events, notes; see Dated.h)
// into calendar days. The month report and the notes sheet use it. Main thread (it uses this
// thread's CalendarKeys).
#pragma once

#include <map>
#include <vector>

#include "model/CalendarKeys.h"
#include "model/Dated.h"
#include "model/EventList.h"
#include "platform/foundation/Date.h"

namespace tarn {

/// The records by the start of their calendar day (startOfDay of `date`); each day's list keeps
/// the input order. Days without records have no entry; an empty input gives an empty map.
template <Dated Record>
std::map<Date, std::vector<Record>> groupedByDay(const std::vector<Record>& records) {
  CalendarKeys& keys = CalendarKeys::forCurrentThread();
  std::map<Date, std::vector<Record>> days;
  for (const Record& record : records) days[keys.startOfDay(record.date)].push_back(record);
  return days;
}

/// The same for history events, each day a selection of `events` (no event copied).
inline std::map<Date, EventList> groupedByDay(const EventList& events) {
  CalendarKeys& keys = CalendarKeys::forCurrentThread();
  std::map<Date, EventList::Picker> days;
  for (std::size_t index = 0; index < events.size(); ++index) {
    days.try_emplace(keys.startOfDay(events[index].date), events).first->second.add(index);
  }
  std::map<Date, EventList> lists;
  for (auto& [day, picked] : days) lists.emplace_hint(lists.end(), day, picked.take());
  return lists;
}

}  // namespace tarn
