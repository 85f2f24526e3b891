// tarn_store_check DATA_DIR: reads the standard suite in DATA_DIR as the next launch of tarn
// would, with the program's own store and decoders, and prints one JSON object on standard
// output for the crash test:
//
//   {"problems": ["<key>: <why it cannot be read>", ...],
//    "items": [{"name", "id"}, ...], "archive": [...],
//    "sessions": [{"name", "id", "seconds"}, ...], "events": <count>}
//
// A problem is a key whose value does not decode as the record its key names, a row the store
// cannot read, or a value kept aside under "<key>.unreadable". Exit status 0 when the store
// opens (whatever it holds), 1 when it does not.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/PracticeListSortOrder.h"
#include "model/DailyLog.h"
#include "model/ExerciseSettings.h"
#include "model/Exercises.h"
#include "model/History.h"
#include "model/HistoryEventsText.h"
#include "model/Note.h"
#include "model/StoredJson.h"
#include "model/TimeRange.h"
#include "platform/defaults/UserDefaultsSqlite.h"

namespace {

using tarn::DefaultsValue;
using tarn::UserDefaults;

// Why the value under `key` cannot be read as a T; empty when it can.
template <class T>
std::string problemOf(const UserDefaults& defaults, std::string_view key) {
  tarn::StoredRead<T> read = tarn::readStoredJson<T>(defaults, key);
  return read.isUnreadable() ? read.problem : std::string();
}

std::string historyProblem(const UserDefaults& defaults) {
  std::optional<DefaultsValue> stored = defaults.storedValue(tarn::History::kKey);
  if (!stored) return std::string();
  if (stored->dataBytes() == nullptr) return tarn::notDataProblem(*stored);
  auto events = tarn::decodeHistoryEvents(*stored->dataBytes());
  return events ? std::string() : events.error().description();
}

std::string problemOfKey(const UserDefaults& defaults, const std::string& key) {
  if (key.find(tarn::kUnreadableSuffix) != std::string::npos) return "a value kept aside";
  if (key == tarn::Exercises::kItemsKey || key == tarn::Exercises::kArchiveKey) {
    return problemOf<std::vector<tarn::Exercise>>(defaults, key);
  }
  if (key == tarn::DailyLog::kKey) return problemOf<std::vector<tarn::PracticeSession>>(defaults, key);
  if (key == tarn::History::kKey) return historyProblem(defaults);
  if (key.starts_with("Settings.")) return problemOf<tarn::ExerciseSettings>(defaults, key);
  if (key.starts_with("notes.")) return problemOf<std::vector<tarn::Note>>(defaults, key);
  if (key == tarn::kSortOrderKey) return problemOf<tarn::PracticeListSortOrder>(defaults, key);
  if (key == "preferredTimeRange") return problemOf<tarn::TimeRange>(defaults, key);
  std::optional<DefaultsValue> stored = defaults.storedValue(key);
  if (stored && stored->isUnreadable()) return stored->unreadableRow()->problem();
  return std::string();
}

nlohmann::json itemsJson(const std::vector<tarn::Exercise>& items) {
  nlohmann::json list = nlohmann::json::array();
  for (const tarn::Exercise& item : items) list.push_back({{"name", item.name}, {"id", item.id.string()}});
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tarn_store_check DATA_DIR\n";
    return 2;
  }
  auto opened = tarn::UserDefaultsSqlite::openSuite(argv[1], tarn::UserDefaultsSqlite::kStandardSuite);
  if (!opened) {
    std::cerr << opened.error().message << "\n";
    return 1;
  }
  const UserDefaults& defaults = *opened.value();

  nlohmann::json problems = nlohmann::json::array();
  // Every row, the unreadable ones included: allKeys() lists only the readable.
  std::vector<std::string> keys = defaults.allKeys();
  for (const char* known : {"exercises", "archive.items", "DailyLog.practiceSessions", "history.events",
                            "sortOrder", "preferredTimeRange"}) {
    if (defaults.storedValue(known) && !defaults.contains(known)) keys.emplace_back(known);
  }
  for (const std::string& key : keys) {
    if (std::string problem = problemOfKey(defaults, key); !problem.empty()) problems.push_back(key + ": " + problem);
  }

  nlohmann::json out;
  out["problems"] = problems;
  out["items"] = itemsJson(tarn::readStoredJson<std::vector<tarn::Exercise>>(defaults, tarn::Exercises::kItemsKey)
                               .value.value_or(std::vector<tarn::Exercise>{}));
  out["archive"] = itemsJson(tarn::readStoredJson<std::vector<tarn::Exercise>>(defaults, tarn::Exercises::kArchiveKey)
                                 .value.value_or(std::vector<tarn::Exercise>{}));
  nlohmann::json sessions = nlohmann::json::array();
  for (const tarn::PracticeSession& session :
       tarn::readStoredJson<std::vector<tarn::PracticeSession>>(defaults, tarn::DailyLog::kKey)
           .value.value_or(std::vector<tarn::PracticeSession>{})) {
    sessions.push_back({{"name", session.exercise.name},
                        {"id", session.exercise.id.string()},
                        {"seconds", session.seconds}});
  }
  out["sessions"] = sessions;
  std::size_t events = 0;
  if (std::optional<std::string> text = defaults.dataForKey(tarn::History::kKey)) {
    if (auto decoded = tarn::decodeHistoryEvents(*text)) events = decoded->size();
  }
  out["events"] = events;
  std::cout << out.dump() << "\n";
  return 0;
}
