// MainQueue: the queue of the main thread, reachable from anywhere through MainQueue::shared()
// (or mainQueue()). It is whichever main loop is installed: the RunLoop that main() builds, or a
// VirtualMainLoop in a test. Exactly one may be installed at a time (asserted); the loop
// installs itself when built and uninstalls when destroyed, so look the main queue up when you
// use it and do not keep the reference beyond the loop's life.
//
// Views, view models and stores live on the main queue. Besides the Queue operations it offers
// timers (RAII handles, see Timer), the clock the loop runs by, and after-job observers: functions
// called on the main thread after every main-queue job has returned, which the UI Host uses to
// rebuild once per job in which a published value changed (see reactive/ChangeTracker.h).
// Observers are never called from inside a job, so never from inside a value's delivery.
//
// Order: async jobs run in posting order; delayed jobs and timer fires run in due-time order,
// equal due times in posting order; an async job is due when posted, so it runs after delayed
// jobs that were already due then. A repeating timer's next fire counts as posted when the
// previous fire ran.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Registration.h"
#include "platform/dispatch/Timer.h"

namespace tarn {

namespace dispatch_detail {
struct ObserverList;
}

class MainQueue : public Queue {
 public:
  ~MainQueue() override;
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  /// The installed main loop. Requires: a RunLoop or VirtualMainLoop is alive (a missing loop
  /// is a programming error: the program stops with a message naming the fix).
  static MainQueue& shared();
  /// True while a main loop is installed.
  static bool isInstalled();

  const std::string& label() const override { return label_; }  // "main"
  bool isCurrent() const override;

  /// Calls `job` every `period` seconds on the main queue, the first time one period from now.
  /// Fires are due at start + k * period (no drift); a real loop that fell behind by more than a
  /// period skips the missed fires instead of bunching them. Requires: period > 0 and finite
  /// (asserted; release builds use 1 ms for a bad period). Keep the Timer: dropping it stops it.
  [[nodiscard]] Timer scheduleRepeating(double period, Job job);
  /// Calls `job` once after `seconds` (like asyncAfter), unless the Timer is cancelled first.
  [[nodiscard]] Timer scheduleAfter(double seconds, Job job);

  /// Registers `observer` to be called on the main thread after every main-queue job (including
  /// timer fires), in registration order. Observers may register and cancel observers while
  /// being called. Main thread.
  [[nodiscard]] Registration observeAfterEachJob(std::function<void()> observer);
  /// Calls the after-job observers now. The loops call it after each job; VirtualMainLoop's
  /// drain() and advance() also call it once before returning, so that changes made outside any
  /// job (a test body assigning a value) are seen. Main thread.
  void notifyAfterJob();

  /// Id of the main thread (the thread that built the loop).
  std::thread::id threadId() const { return threadId_; }

 protected:
  /// The calling thread becomes the main thread.
  MainQueue();
  /// Makes this the installed main queue; the loops call it last in their constructors.
  /// Requires: none installed.
  void install();
  /// Ends the installation; the loops call it first in their destructors.
  void uninstall();
  /// Schedules a timer entry; the loops implement it on their schedule.
  virtual void scheduleTimer(std::shared_ptr<dispatch_detail::TimerState> state,
                             double firstDue) = 0;

 private:
  std::string label_ = "main";
  std::thread::id threadId_;
  std::shared_ptr<dispatch_detail::ObserverList> observers_;
};

/// Shorthand for MainQueue::shared().
inline MainQueue& mainQueue() { return MainQueue::shared(); }

}  // namespace tarn
