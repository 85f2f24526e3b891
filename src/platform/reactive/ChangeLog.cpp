/*
 * Keeps one process-wide list of live logs and copies each noted change into all of them, so
 * take() on one log leaves the others' changes in place. One mutex guards the list and the logs'
 * contents. The atomic count mirrors the list's size, so noting a change takes no lock while no
 * log lives.
 */
#include "platform/reactive/ChangeLog.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace tarn {

namespace {

struct Logs {
  std::mutex mutex;
  std::vector<ChangeLog*> live;  // guarded by mutex
  std::atomic<std::size_t> count{0};
};

Logs& logs() {
  static Logs* shared = new Logs();  // never destroyed: changes may be noted during exit
  return *shared;
}

}  // namespace

ChangeLog::ChangeLog() {
  Logs& all = logs();
  std::lock_guard lock(all.mutex);
  all.live.push_back(this);
  all.count.store(all.live.size());
}

ChangeLog::~ChangeLog() {
  Logs& all = logs();
  std::lock_guard lock(all.mutex);
  std::erase(all.live, this);
  all.count.store(all.live.size());
}

ChangeLog::Changes ChangeLog::take() {
  Logs& all = logs();
  std::lock_guard lock(all.mutex);
  Changes taken = std::move(changes_);
  // Moving a bool only copies it, so without this reset one change of everything would show up in
  // every later take.
  changes_ = Changes{};
  return taken;
}

void ChangeLog::noteChange(ChangeTracker::Source source) {
  Logs& all = logs();
  if (all.count.load() == 0) return;  // no Host listens: nothing to keep
  std::lock_guard lock(all.mutex);
  for (ChangeLog* log : all.live) log->changes_.sources.push_back(source);
}

void ChangeLog::noteChangeOfEverything() {
  Logs& all = logs();
  if (all.count.load() == 0) return;
  std::lock_guard lock(all.mutex);
  for (ChangeLog* log : all.live) log->changes_.isEverything = true;
}

}  // namespace tarn
