// PageServer: the HTTP server of the page, on the loopback interface only (Boost.Beast over
// Boost.Asio). It serves the page's files, the current snapshot of the view tree, a stream of
// snapshots as server-sent events, and takes the user's events as POSTs:
//
//   GET  /               the page (GET /?token=... first sets the token's cookie and redirects to /)
//   GET  /page.js ...    the page's script, style sheet and other files (PageAssets)
//   GET  /api/tree       the latest snapshot; header X-Tarn-Version carries its version
//   GET  /api/stream     text/event-stream, id = version: the latest snapshot at once (event
//                        "snapshot"), then each newer version: event "patch" (the Host's) when
//                        the stream sent the patch's base, else the whole snapshot. Versions
//                        published while a stream is still sending are coalesced into the newest
//                        (sent whole). A comment line as keep-alive. At most `maxStreams` streams
//                        are open: a new one closes the oldest, which first gets the event
//                        "replaced" (data {}), so its page stops reconnecting and says why
//   POST /api/event      one event (a JSON object, at most 64 KiB) for the EventSink; answered
//                        {"version":N} once the sink replies (with "Server-Timing: main;dur=MS"
//                        when the sink measured its main-queue work), 400 {"error":...} when the
//                        event is malformed, 413 when the body is too long, 503 when no reply
//                        comes in time
//   POST /api/scheme     {"scheme":"light"|"dark"}: the system's colour scheme, for the sink; 204
//
// Every request first passes the RequestGuard (host, token, origin) before any body is read; every
// response carries headers that keep the page out of frames and other sites' scripts. Nothing is
// logged, so the token never reaches a log.
//
// No connection can starve the others: one thread serves every connection without blocking (a
// stream or an event waiting for its answer holds no thread), a connection that has not sent a
// complete request head within `headTimeout` of opening (or of its last answer) is closed, a body
// must arrive within `bodyTimeout` and an answer be taken within `writeTimeout`. Past
// `maxConnections` open connections, or when the process runs out of file descriptors, the
// connection waiting longest for its request head is closed to make room.
//
// Threads: start() and stop() on one thread (the main thread in the program); the server's own
// thread runs every connection and calls the EventSink and the RequestGuard. The sink must outlive
// the server; its replies may come on any thread, also after stop(), which drops them. Not
// supported: HTTPS, IPv6, pipelined requests (each is read once the one before is answered).
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "platform/web/EventSink.h"
#include "platform/web/Expected.h"
#include "platform/web/SnapshotHub.h"
#include "platform/web/Token.h"

namespace tarn::web {

class PageServer {
 public:
  static constexpr std::size_t kMaxBodyBytes = 64 * 1024;

  struct Options {
    int port = 0;  // 0: an ephemeral port chosen by the system
    std::chrono::milliseconds eventReplyTimeout{10'000};
    std::chrono::milliseconds streamKeepAlive{15'000};
    std::chrono::milliseconds headTimeout{2'000};
    std::chrono::milliseconds bodyTimeout{10'000};
    std::chrono::milliseconds writeTimeout{30'000};
    /// Browsers open at most six connections to one host, shared by all its tabs: past four
    /// streams, pages could no longer send their events.
    std::size_t maxStreams = 4;
    std::size_t maxConnections = 1024;
  };

  /// Listens on 127.0.0.1 and serves on its own thread. Fails when the port is taken or out of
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
  SnapshotHub& snapshots();

  /// Ends every stream, answers waiting events with 503, closes the socket and joins the
  /// server's thread. Called twice, the second call does nothing.
  void stop();

  struct Core;  // the connections' shared state; PageServer.cpp

 private:
  explicit PageServer(std::shared_ptr<Core> core);

  std::shared_ptr<Core> core_;
  std::thread thread_;
  std::string address_;
  int port_ = 0;
  bool isStopped_ = false;
};

}  // namespace tarn::web
