/*
 * Keeps jobs and timer fires in due order, tracks which queues are active on each thread, and
 * carries a queued job's outcome back to a blocked caller. An entry goes in under its due time and
 * comes out through a pop, once that time is within the caller's limit, or through removal;
 * advanceTimer then gives the time at which a repeating timer goes back in. The schedule takes no
 * lock itself, while a waiter and its wrapped job share state that has its own mutex.
 */
#include "platform/dispatch/Schedule.h"

#include <cassert>
#include <chrono>
#include <cmath>
#include <string>

#include "platform/foundation/Log.h"

namespace tarn::dispatch_detail {

double steadySeconds() {
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(sinceStart).count();
}

double dueAfter(double now, double seconds) {
  // NaN needs its own test because it compares false with 0, and a NaN key would break the map's
  // ordering.
  if (std::isnan(seconds) || seconds < 0) return now;
  return now + seconds;
}

double dueAt(double now, double deadline) { return std::isnan(deadline) ? now : deadline; }

// Requires a period above 0, since it divides. With origin 10, period 0.5 and nextFire 1, a fire
// handled at 10.5 makes nextFire 2, due at 11.0. Handled at 12.2 with nextFire 1, 11.0 is already
// past, so nextFire becomes floor(4.4) + 1 = 5, due at 12.5.
double advanceTimer(TimerState& timer, double now) {
  timer.nextFire += 1;
  double due = timer.origin + timer.nextFire * timer.period;
  if (due > now) return due;
  // Behind by more than a period (a busy real loop): skip the missed fires.
  timer.nextFire = std::floor((now - timer.origin) / timer.period) + 1;
  due = timer.origin + timer.nextFire * timer.period;
  return due > now ? due : now + timer.period;
}

void Schedule::add(double due, std::shared_ptr<Lane> lane, Job job) {
  Entry entry{due, std::move(lane), std::move(job), nullptr};
  // The sequence number keeps keys unique, so emplace cannot reject an entry whose due time is
  // already present.
  entries_.emplace(std::make_pair(due, nextSequence_++), std::move(entry));
}

void Schedule::addTimer(double due, std::shared_ptr<Lane> lane,
                        std::shared_ptr<TimerState> timer) {
  Entry entry{due, std::move(lane), Job(), std::move(timer)};
  entries_.emplace(std::make_pair(due, nextSequence_++), std::move(entry));
}

std::optional<Entry> Schedule::popDue(double limit) {
  if (!hasDue(limit)) return std::nullopt;
  auto first = entries_.begin();
  std::optional<Entry> entry(std::move(first->second));
  entries_.erase(first);
  return entry;
}

std::optional<Entry> Schedule::popDueOf(const Lane* lane, double limit) {
  // Keys ascend by due time, so the scan can stop at the first entry past the limit.
  for (auto it = entries_.begin(); it != entries_.end() && it->first.first <= limit; ++it) {
    if (it->second.lane.get() != lane) continue;
    std::optional<Entry> entry(std::move(it->second));
    entries_.erase(it);
    return entry;
  }
  return std::nullopt;
}

std::vector<Entry> Schedule::removeAll(const Lane* lane) {
  std::vector<Entry> removed;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (lane == nullptr || it->second.lane.get() == lane) {
      removed.push_back(std::move(it->second));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  return removed;
}

std::optional<double> Schedule::earliestDue() const {
  if (entries_.empty()) return std::nullopt;
  return entries_.begin()->first.first;
}

// QueueChain

namespace {

struct Link {
  const Queue* queue;
  bool startsThread;
};

thread_local std::vector<Link> chain;

}  // namespace

QueueChain::Scope::Scope(const Queue* queue, bool startsThread) {
  chain.push_back(Link{queue, startsThread});
}

QueueChain::Scope::~Scope() { chain.pop_back(); }

const Queue* QueueChain::innermost() { return chain.empty() ? nullptr : chain.back().queue; }

// Walks outward from the innermost link. If a job of S, started by a loop, syncs into main and
// that job syncs into S, the walk passes main and finds S: true. A link that starts a thread ends
// the search, because nothing further out waits for it.
bool QueueChain::wouldWaitForItself(const Queue* queue, const Queue* mainOfThisThread) {
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (it->queue == queue) return true;
    if (it->startsThread) return false;
  }
  return mainOfThisThread != nullptr && mainOfThisThread == queue;
}

// SyncWaiter

SyncWaiter::Guard::~Guard() {
  {
    // Set under the mutex, so a waiter cannot miss the notification between testing the flag and
    // going to sleep.
    std::lock_guard lock(state->mutex);
    state->isFinished = true;
  }
  state->finished.notify_all();
}

Job SyncWaiter::wrap(Job job) {
  // Copies of the wrapper share one guard, so the waiter is released when the last copy is
  // destroyed, not when the job returns. Whoever runs the job must therefore drop it promptly.
  return [guard = std::make_shared<Guard>(state_), job = std::move(job)] {
    try {
      job();
    } catch (...) {
      std::lock_guard lock(guard->state->mutex);
      guard->state->error = std::current_exception();
    }
    std::lock_guard lock(guard->state->mutex);
    guard->state->hasRun = true;
  };
}

SyncResult SyncWaiter::result() {
  std::exception_ptr error;
  bool hasRun = false;
  {
    // Take the exception over, so that it is released on the caller's thread.
    std::lock_guard lock(state_->mutex);
    error = std::exchange(state_->error, nullptr);
    hasRun = state_->hasRun;
  }
  if (error) std::rethrow_exception(error);
  return hasRun ? SyncResult::Ran : SyncResult::Discarded;
}

SyncResult SyncWaiter::wait() {
  {
    std::unique_lock lock(state_->mutex);
    state_->finished.wait(lock, [this] { return state_->isFinished; });
  }
  return result();
}

// After a timeout the guard still owns the state, so the wrapped job can end later without this
// waiter.
std::optional<SyncResult> SyncWaiter::waitFor(double seconds) {
  {
    std::unique_lock lock(state_->mutex);
    const bool isFinished = state_->finished.wait_for(
        lock, std::chrono::duration<double>(seconds), [this] { return state_->isFinished; });
    if (!isFinished) return std::nullopt;
  }
  return result();
}

SyncResult refuseSync(const std::string& label) {
  log::console(label + ": sync called from inside the queue; refused");
  assert(false && "sync into the queue the caller runs on (or waits for) would never return");
  return SyncResult::Refused;
}

}  // namespace tarn::dispatch_detail
