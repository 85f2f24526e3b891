// HostBridge: joins the program's ui::Host to the page server. It hands every snapshot the Host
// publishes to the server's SnapshotHub (on the main queue, as the Host publishes), with its
// patch against the one before (SnapshotPatch), and it is
// the server's EventSink: an event is checked for its shape on the server thread, posted to the
// main queue to be dispatched there, and answered with the version of the tree once the main
// queue has drained (the event's job, the rebuild after it and whatever work that made due).
// An event for a node that is gone is not an error: the Host drops it and the answer names the
// unchanged version.
//
// Threads: built, connected and destroyed on the main thread; deliver() and setColorScheme() on
// the server's threads. The Host and the queue must outlive the bridge; jobs the bridge posted
// reach the Host only, never the bridge.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Registration.h"
#include "platform/ui/Host.h"
#include "platform/web/EventSink.h"
#include "platform/web/SnapshotHub.h"

namespace tarn::web {

class HostBridge final : public EventSink {
 public:
  /// Blocks a server thread until the main queue has drained or the timeout (seconds) passed;
  /// answers whether it drained. RunLoop::waitUntilDrained in the program.
  using DrainWaiter = std::function<bool(double timeoutSeconds)>;

  static constexpr double kDrainTimeoutSeconds = 5.0;

  HostBridge(ui::Host& host, MainQueue& queue, DrainWaiter waitUntilDrained);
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
};

}  // namespace tarn::web
