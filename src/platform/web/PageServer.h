// PageServer: the HTTP server of the page, on the loopback interface only (cpp-httplib). It serves
// the page's files, the current snapshot of the view tree, a stream of snapshots as server-sent
// events, and takes the user's events as POSTs:
//
//   GET  /               the page (GET /?token=... first sets the token's cookie and redirects to /)
//   GET  /page.js ...    the page's script, style sheet and other files (PageAssets)
//   GET  /api/tree       the latest snapshot; header X-Tarn-Version carries its version
//   GET  /api/stream     text/event-stream, id = version: the latest snapshot at once (event
//                        "snapshot"), then each newer version: event "patch" (SnapshotPatch) when
//                        the stream sent the patch's base, else the whole snapshot. Versions
//                        published faster than the page reads are coalesced into the newest (sent
//                        whole). A comment line as keep-alive
//   POST /api/event      one event (a JSON object, at most 64 KiB) for the EventSink; answered
//                        {"version":N} once the sink replies, 400 {"error":...} when the event is
//                        malformed, 413 when the body is too long, 503 when no reply comes in time
//   POST /api/scheme     {"scheme":"light"|"dark"}: the system's colour scheme, for the sink; 204
//
// Every request first passes the RequestGuard (host, token, origin); every response carries headers
// that keep the page out of frames and other sites' scripts. Nothing is logged, so the token never
// reaches a log.
//
// Threads: start() and stop() on one thread (the main thread in the program); handlers run on the
// server's own pool threads and touch only the SnapshotHub, the guard and the EventSink. The sink
// must outlive the server. Not supported: HTTPS, IPv6, more than 16 connections at once.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/web/EventSink.h"
#include "platform/web/Expected.h"
#include "platform/web/SnapshotHub.h"
#include "platform/web/Token.h"

namespace httplib {
class Server;
}

namespace tarn::web {

class RequestGuard;
struct ReplyBoard;

class PageServer {
 public:
  static constexpr std::size_t kMaxBodyBytes = 64 * 1024;

  struct Options {
    int port = 0;  // 0: an ephemeral port chosen by the system
    std::chrono::milliseconds eventReplyTimeout{10'000};
    std::chrono::milliseconds streamKeepAlive{15'000};
  };

  /// Listens on 127.0.0.1 and serves on its own threads. Fails when the port is taken or out of
  /// range. Requires: `sink` outlives the server.
  [[nodiscard]] static Expected<std::unique_ptr<PageServer>> start(Options options, Token token,
                                                                   EventSink& sink);
  ~PageServer();  // stops
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  int port() const { return port_; }
  /// The address to open: "http://127.0.0.1:PORT/?token=...". It holds the secret: print it for
  /// the user, never log it.
  std::string address() const;

  /// Where the program publishes new snapshots (main queue) for the streams to send.
  SnapshotHub& snapshots() { return hub_; }

  /// Ends every stream, refuses waiting events with 503, closes the socket and joins the server's
  /// threads. Called twice, the second call does nothing. Not from a handler.
  void stop();

 private:
  PageServer(Options options, Token token, EventSink& sink);
  void installRoutes();

  Options options_;
  Token token_;
  EventSink& sink_;
  SnapshotHub hub_;
  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<RequestGuard> guard_;
  std::shared_ptr<ReplyBoard> replies_;
  std::thread listener_;
  int port_ = 0;
  bool isStopped_ = false;
};

}  // namespace tarn::web
