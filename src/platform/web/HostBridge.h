// HostBridge: joins the program's ui::Host to the page server. It hands every snapshot the Host
// publishes to the server's SnapshotHub (on the main queue, as the Host publishes), with its
// patch against the one before (SnapshotPatch), and it is
// the server's EventSink: an event is checked for its shape on the server's thread, posted to the
// main queue to be dispatched there, and answered with the version of the tree once the main
// queue has drained (the event's job, the rebuild after it and whatever work that made due).
// An event for a node that is gone is not an error: the Host drops it and the answer names the
// unchanged version.
//
// deliver() never blocks the server's thread: the waiting for the main queue happens on the
// bridge's own answering thread, which waits once for every event that came in meanwhile (each
// was posted before the wait began, so one drain answers them all).
//
// Threads: built, connected and destroyed on the main thread; deliver() and setColorScheme() on
// the server's thread; replies on the answering thread (malformed events on the caller's). The
// Host and the queue must outlive the bridge; jobs the bridge posted reach the Host only, never
// the bridge. Destroying the bridge answers the events still waiting with the version published
// so far.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Registration.h"
#include "platform/ui/Host.h"
#include "platform/web/EventSink.h"
#include "platform/web/SnapshotHub.h"

namespace tarn::web {

class HostBridge final : public EventSink {
 public:
  /// Blocks the answering thread until the main queue has drained or the timeout (seconds)
  /// passed; answers whether it drained. RunLoop::waitUntilDrained in the program.
  using DrainWaiter = std::function<bool(double timeoutSeconds)>;

  static constexpr double kDrainTimeoutSeconds = 5.0;

  HostBridge(ui::Host& host, MainQueue& queue, DrainWaiter waitUntilDrained);
  ~HostBridge() override;
  HostBridge(const HostBridge&) = delete;
  HostBridge& operator=(const HostBridge&) = delete;

  /// Starts handing the Host's snapshots to `hub`, the current one first. Main thread; once.
  /// Requires: the Host is started.
  void publishTo(SnapshotHub& hub);

  void deliver(nlohmann::json event, Reply reply) override;
  void setColorScheme(ui::ColorScheme scheme) override;

 private:
  ui::Host& host_;
  MainQueue& queue_;
  DrainWaiter waitUntilDrained_;
  std::atomic<std::uint64_t> publishedVersion_{0};
  std::shared_ptr<SnapshotDocument> previous_;  // the last published snapshot, for the next patch; main queue
  Registration renderer_;

  void answerOnceDrained();  // the answering thread

  std::mutex mutex_;
  std::condition_variable waitingChanged_;
  std::vector<Reply> waiting_;  // GUARDED_BY(mutex_): events posted, not yet answered
  bool isEnding_ = false;       // GUARDED_BY(mutex_)
  std::thread answering_;       // last: it starts once everything it reads is built
};

}  // namespace tarn::web
