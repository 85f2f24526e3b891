// DailyLog: the practice sessions of the current day, in the order they were recorded. The
// history's recording appends every finished session (History::recordSession); the practice list
// shows them in its daily-log section and the practice screen shows its item's. The published
// list is stored under "DailyLog.practiceSessions" at every assignment, once the subscribers have
// seen it and the property holds it; the list loaded when the log is built is not written back.
//
// Loading keeps only the sessions that started today (a session belongs to the day of its start)
// and skips sessions under 3 seconds, which the program never makes. Sessions of earlier days
// leave the list only when it is loaded or pruned; nothing prunes at midnight by itself. An
// unreadable stored list reads as empty and is kept aside under "<key>.unreadable" before the
// next save replaces it (see StoredJson.h).
//
// Main thread only, except renameExercise, which any thread may call. Hold it in a shared_ptr:
// the rename's queued work holds the log weakly. "Now" comes from the clock it is given.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Exercise.h"
#include "model/PracticeSession.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace tarn {

class DailyLog final : public ObservableObject, public std::enable_shared_from_this<DailyLog> {
 public:
  using List = std::vector<PracticeSession>;

  static constexpr std::string_view kKey = "DailyLog.practiceSessions";

  /// Loads the stored log. Requires: `userDefaults` is not null; `clock` outlives the log.
  DailyLog(std::shared_ptr<UserDefaults> userDefaults, const Clock& clock);

  const List& practiceSessions() const { return practiceSessions_.get(); }
  /// Today's sessions: the current list at once, then every assigned list.
  Publisher<List> practiceSessionsPublisher() const { return practiceSessions_.publisher(); }
  /// Publishes `sessions`, then stores them.
  void setPracticeSessions(List sessions);
  /// Appends `session` (publishing and storing the list).
  void appendSession(const PracticeSession& session);

  /// Keeps only today's sessions; stores the list even when nothing was dropped.
  void pruneToToday();
  /// Removes every session whose item equals `item` (same name and id) and stores the list.
  void removeSessions(const Exercise& item);
  /// Renames today's sessions of `item` to `newName`, later, in a job on the main queue, and
  /// returns at once. The job gives every session whose item has `item`'s id the new name; each
  /// keeps its date, seconds and type; then it stores the list. An empty `newName` changes no
  /// session (the list is still assigned and stored). A job that runs after the log is gone does
  /// nothing. Any thread. Requires: the log is held by a shared_ptr.
  void renameExercise(const Exercise& item, const std::string& newName);
  /// The job of renameExercise, now: for a caller already on the main queue that stores the
  /// rename together with other changes (the history's rename). Main thread.
  void renameSessions(const Exercise& item, const std::string& newName);

  /// The sessions of `sessions` that started today, in their order.
  List sessionsFromToday(const List& sessions) const;

 private:
  List load();
  void save(const List& sessions);

  std::shared_ptr<UserDefaults> userDefaults_;
  const Clock& clock_;
  std::optional<std::string> unreadableStoredLog_;
  Published<List> practiceSessions_{this};
};

}  // namespace tarn
