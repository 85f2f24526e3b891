// ChangeLog: the sources changed since the log was last taken (see ChangeTracker). The UI Host
// keeps one and takes it after every main-queue job, to learn which views to rebuild. Each log
// sees every change noted while it lives, whichever thread noted it.
//
// Build, take and destroy it on one thread; changes may be noted on any thread.
#pragma once

#include <vector>

#include "platform/reactive/ChangeTracker.h"

namespace tarn {

class ChangeLog {
 public:
  struct Changes {
    /// In the order noted; a source changed twice is there twice.
    std::vector<ChangeTracker::Source> sources;
    /// A change named no source (ChangeTracker::noteChange()): everything counts as changed.
    bool isEverything = false;

    bool empty() const { return sources.empty() && !isEverything; }
  };

  ChangeLog();
  ~ChangeLog();
  ChangeLog(const ChangeLog&) = delete;
  ChangeLog& operator=(const ChangeLog&) = delete;

  /// What changed since the last take (or since the log was made); the log starts empty again.
  Changes take();

  /// Called by ChangeTracker: notes one change in every live log.
  static void noteChange(ChangeTracker::Source source);
  static void noteChangeOfEverything();

 private:
  Changes changes_;  // guarded by the logs' shared lock
};

}  // namespace tarn
