/*
 * Holds the day's practice sessions as a published list and keeps the stored copy in step with it.
 * Each change after construction copies the list, edits the copy and hands it to
 * setPracticeSessions(), which publishes before it saves. load() and save() share the note about
 * an unreadable stored list: the first sets it, the second acts on it once.
 */
#include "model/DailyLog.h"

#include <cassert>

#include "model/DateFormats.h"
#include "model/StoredJson.h"
#include "platform/dispatch/MainQueue.h"

namespace tarn {

DailyLog::DailyLog(std::shared_ptr<UserDefaults> userDefaults, const Clock& clock)
    : userDefaults_(std::move(userDefaults)), clock_(clock) {
  assert(userDefaults_ && "DailyLog needs a user-defaults store");
  practiceSessions_.setWithoutPublishing(load());
}

void DailyLog::setPracticeSessions(List sessions) {
  practiceSessions_.set(std::move(sessions));
  // `sessions` has been moved from, so the list to save is read back from the property.
  save(practiceSessions_.get());
}

void DailyLog::appendSession(const PracticeSession& session) {
  List sessions = practiceSessions();
  sessions.push_back(session);
  setPracticeSessions(std::move(sessions));
}

void DailyLog::pruneToToday() { setPracticeSessions(sessionsFromToday(practiceSessions())); }

void DailyLog::removeSessions(const Exercise& item) {
  List sessions = practiceSessions();
  // Compares the whole item, while renameSessions() matches by id alone.
  std::erase_if(sessions, [&item](const PracticeSession& session) { return session.exercise == item; });
  setPracticeSessions(std::move(sessions));
}

void DailyLog::renameExercise(const Exercise& item, const std::string& newName) {
  // Without an owning shared_ptr this pointer is empty and the queued job would silently do
  // nothing.
  std::weak_ptr<DailyLog> weak = weak_from_this();
  assert(!weak.expired() && "DailyLog::renameExercise needs the log held by a shared_ptr");
  // The item and the name are captured as copies, since the caller's references may be gone when
  // the job runs.
  mainQueue().async([weak, item, newName] {
    if (auto self = weak.lock()) self->renameSessions(item, newName);
  });
}

void DailyLog::renameSessions(const Exercise& item, const std::string& newName) {
  List sessions = practiceSessions();
  if (!newName.empty()) {
    for (PracticeSession& session : sessions) {
      if (session.exercise.id == item.id) session.exercise.name = newName;
    }
  }
  setPracticeSessions(std::move(sessions));
}

DailyLog::List DailyLog::sessionsFromToday(const List& sessions) const {
  List today;
  for (const PracticeSession& session : sessions) {
    // Equality of days, so a session dated tomorrow is dropped just like one from yesterday.
    if (startOfDay(session.date) == startOfDay(clock_.now())) today.push_back(session);
  }
  return today;
}

DailyLog::List DailyLog::load() {
  StoredRead<List> stored = readStoredJson<List>(*userDefaults_, kKey);
  if (stored.isUnreadable()) unreadableStoredLog_ = stored.problem;
  if (!stored.value) return {};
  List sessions = sessionsFromToday(*stored.value);
  // Shorter sessions are never made; one read from a damaged value is left out, so that no sum
  // or combination over the log meets it.
  std::erase_if(sessions, [](const PracticeSession& session) {
    return session.seconds < PracticeSession::kMinimumSeconds;
  });
  return sessions;
}

void DailyLog::save(const List& sessions) {
  UserDefaults::Batch batch(*userDefaults_);  // The copy aside and its replacement together.
  if (unreadableStoredLog_) {
    setAsideUnreadable(*userDefaults_, kKey, *unreadableStoredLog_);
    // Cleared so that the next save does not set aside the readable list written below.
    unreadableStoredLog_.reset();
  }
  writeStoredJson(*userDefaults_, kKey, sessions);
}

}  // namespace tarn
