// HostBridge: joins the program's ui::Host to the page server. It hands every snapshot the Host
// publishes to the server's SnapshotHub (on the main queue, as the Host publishes), as text with
// the Host's patch from the version before, and it is the server's EventSink: an event is
// checked for its shape on the server's thread and posted to the main queue, where one job
// dispatches it, rebuilds what it changed and answers with the version that shows it. The answer
// never waits for the queue to go quiet: jobs posted before the event run first, and then only
// the event's own rebuild. An event for a node that is gone is not an error: the Host drops it
// and the answer names the unchanged version.
//
// Threads: built, connected and destroyed on the main thread; deliver() and setColorScheme() on
// the server's thread; replies on the main queue (malformed events on the caller's). The Host and
// the queue must outlive the bridge; jobs the bridge posted reach the Host only, never the
// bridge. An event whose job never runs (the queue ended first) is never answered: the server
// answers it as timed out.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Registration.h"
#include "platform/ui/Host.h"
#include "platform/web/EventSink.h"
#include "platform/web/SnapshotHub.h"

namespace tarn::web {

class HostBridge final : public EventSink {
 public:
  HostBridge(ui::Host& host, MainQueue& queue);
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
  std::atomic<std::uint64_t> publishedVersion_{0};
  Registration renderer_;
};

}  // namespace tarn::web
