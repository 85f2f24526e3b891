/*
 * Keeps the installed main loop in one atomic pointer, and holds the parts of a main queue that do
 * not depend on how its loop waits. The pointer is set by install() and cleared by uninstall(),
 * with the destructor as a backstop. Timer calls work out a first due time from clock() and pass
 * it with a shared state to the derived loop's scheduleTimer. Observers sit in a shared list that
 * registrations reach weakly and notifyAfterJob walks by snapshot.
 */
#include "platform/dispatch/MainQueue.h"

#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/dispatch/Schedule.h"
#include "platform/foundation/Log.h"

namespace tarn {

namespace dispatch_detail {

struct ObserverList {
  struct Observer {
    explicit Observer(std::function<void()> f) : call(std::move(f)) {}
    std::function<void()> call;
    // Atomic because notifyAfterJob reads it after releasing the list's mutex.
    std::atomic<bool> isActive{true};
  };

  std::mutex mutex;
  std::vector<std::shared_ptr<Observer>> observers;  // guarded by mutex
};

}  // namespace dispatch_detail

namespace {

std::atomic<MainQueue*> installedQueue{nullptr};

constexpr double kFallbackPeriod = 0.001;

}  // namespace

MainQueue::MainQueue()
    : threadId_(std::this_thread::get_id()),
      observers_(std::make_shared<dispatch_detail::ObserverList>()) {}

MainQueue::~MainQueue() {
  // The loops uninstall first; this catches a loop that forgot to.
  MainQueue* self = this;
  // Clears the pointer only if it still names this queue, so destroying a queue that was never
  // installed leaves the installed one in place.
  installedQueue.compare_exchange_strong(self, nullptr);
}

void MainQueue::install() {
  MainQueue* none = nullptr;
  const bool isFirst = installedQueue.compare_exchange_strong(none, this);
  if (!isFirst) {
    log::console("MainQueue: a main loop is already installed; only one may live at a time");
    assert(false && "two main loops at once");
    // Stops the program even where assert is compiled out.
    std::abort();
  }
}

void MainQueue::uninstall() {
  MainQueue* self = this;
  installedQueue.compare_exchange_strong(self, nullptr);
}

MainQueue& MainQueue::shared() {
  MainQueue* queue = installedQueue.load();
  if (queue == nullptr) {
    log::console(
        "MainQueue: no main loop is installed; build a RunLoop in main() or a VirtualMainLoop "
        "in the test before using the main queue");
    assert(false && "no main loop installed");
    std::abort();
  }
  return *queue;
}

bool MainQueue::isInstalled() { return installedQueue.load() != nullptr; }

bool MainQueue::isCurrent() const {
  // The innermost running job decides before the thread does: another queue's job may run on the
  // main thread, and there this must answer false.
  if (const Queue* innermost = dispatch_detail::QueueChain::innermost()) return innermost == this;
  return std::this_thread::get_id() == threadId_;
}

Timer MainQueue::scheduleRepeating(double period, Job job) {
  const bool isValid = std::isfinite(period) && period > 0;
  assert(isValid && "a repeating timer needs a positive, finite period");
  if (!isValid) period = kFallbackPeriod;
  const double now = clock().monotonicSeconds();
  auto state = std::make_shared<dispatch_detail::TimerState>(period, now, std::move(job));
  // With now at 10 and a period of 0.5, the first fire is due at 10.5.
  scheduleTimer(state, now + period);
  return Timer(state);
}

Timer MainQueue::scheduleAfter(double seconds, Job job) {
  const double now = clock().monotonicSeconds();
  // The period 0.0 sets a one-shot apart: scheduleRepeating never passes it on, since it replaces
  // periods that are not positive.
  auto state = std::make_shared<dispatch_detail::TimerState>(0.0, now, std::move(job));
  scheduleTimer(state, dispatch_detail::dueAfter(now, seconds));
  return Timer(state);
}

Registration MainQueue::observeAfterEachJob(std::function<void()> observer) {
  auto entry = std::make_shared<dispatch_detail::ObserverList::Observer>(std::move(observer));
  {
    std::lock_guard lock(observers_->mutex);
    observers_->observers.push_back(entry);
  }
  // Weak pointers let a Registration outlive the queue, and keep it from holding the observer's
  // captures alive.
  std::weak_ptr<dispatch_detail::ObserverList> weakList = observers_;
  std::weak_ptr<dispatch_detail::ObserverList::Observer> weakEntry = entry;
  return Registration([weakList, weakEntry] {
    auto list = weakList.lock();
    auto removed = weakEntry.lock();
    if (!removed) return;
    // Set before the erase, so that a notifyAfterJob already walking its snapshot skips this
    // observer.
    removed->isActive = false;
    if (!list) return;
    std::lock_guard lock(list->mutex);
    std::erase(list->observers, removed);
  });
}

void MainQueue::notifyAfterJob() {
  std::vector<std::shared_ptr<dispatch_detail::ObserverList::Observer>> snapshot;
  {
    std::lock_guard lock(observers_->mutex);
    // Copying lets observers run unlocked, so they can register or cancel without deadlock. One
    // added during the walk is first called next time.
    snapshot = observers_->observers;
  }
  // Observers may cancel observers (themselves included) while called: each keeps its own
  // function alive through the snapshot and is skipped once inactive.
  for (const auto& observer : snapshot) {
    if (observer->isActive) observer->call();
  }
}

}  // namespace tarn
