// Private to platform/dispatch: the schedule and clock of a VirtualMainLoop, shared with the
// virtual serial queues that post into it.
#pragma once

#include <memory>
#include <mutex>

#include "platform/dispatch/Schedule.h"
#include "platform/foundation/Clock.h"

namespace tarn::dispatch_detail {

struct VirtualCore {
  explicit VirtualCore(Date start) : clock(start) {}

  double now() const { return clock.monotonicSeconds(); }

  /// Adds a job to `lane`; a job posted after the loop died is destroyed unrun.
  void post(double due, const std::shared_ptr<Lane>& lane, Job job) {
    {
      std::lock_guard lock(mutex);
      if (isAlive) schedule.add(due, lane, std::move(job));
    }
    job = nullptr;
  }

  /// Runs `lane`'s jobs due now, inline, in order (the sync path). Requires: the caller holds
  /// lane->running and has the lane on its queue chain.
  void runDueOf(const std::shared_ptr<Lane>& lane) {
    while (true) {
      std::shared_ptr<const Job> job;
      {
        std::unique_lock lock(mutex);
        std::optional<Entry> entry = schedule.popDueOf(lane.get(), now());
        if (!entry) return;
        job = takeJob(*entry, now(), [&](double next, auto l, auto timer) {
          schedule.addTimer(next, std::move(l), std::move(timer));
        });
        lock.unlock();
      }
      if (job) (*job)();
    }
  }

  VirtualClock clock;
  mutable std::mutex mutex;
  Schedule schedule;    // guarded by mutex
  bool isAlive = true;  // guarded by mutex
};

}  // namespace tarn::dispatch_detail
