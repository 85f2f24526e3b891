#include "platform/web/PageServer.h"

#include <sys/socket.h>

#include <cassert>
#include <condition_variable>
#include <mutex>
#include <optional>

#include <httplib.h>

#include "platform/web/PageAssets.h"
#include "platform/web/RequestGuard.h"

namespace tarn::web {

// The replies of the sink to the events in flight. Shared with the sink's reply callbacks, which
// may run after the server is gone.
struct ReplyBoard {
  std::mutex mutex;
  std::condition_variable changed;
  bool isStopping = false;  // guarded by mutex
};

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr std::size_t kPoolThreads = 16;
constexpr std::time_t kKeepAliveSeconds = 2;  // short, so stopping never waits long for idle connections

constexpr std::string_view kTooLong = "the request body is longer than 64 KiB";

void refuse(httplib::Response& res, int status, std::string_view message) {
  res.status = status;
  res.set_content(nlohmann::json{{"error", message}}.dump(), "application/json");
}

void refuseTooLong(httplib::Response& res) { refuse(res, 413, kTooLong); }

// The body, read piece by piece; none when it is longer than the bound. The library refuses a
// Content-Length above the bound itself (the reader then fails), but would keep a chunked body
// whole in memory: past the bound its pieces are dropped. They are still read to the end, since
// what is left of a body on the connection would be taken for the next request.
std::optional<std::string> readBounded(const httplib::ContentReader& reader) {
  std::string body;
  bool isTooLong = false;
  const bool isComplete = reader([&](const char* data, std::size_t length) {
    if (isTooLong || body.size() + length > PageServer::kMaxBodyBytes) {
      isTooLong = true;
      body.clear();
      return true;
    }
    body.append(data, length);
    return true;
  });
  if (!isComplete || isTooLong) return std::nullopt;
  return body;
}

// One server-sent event; a data line per line of the text, as the format requires.
std::string formatEvent(std::string_view name, std::uint64_t version, std::string_view text) {
  std::string event = "event: " + std::string(name) + "\nid: " + std::to_string(version) + "\n";
  event.reserve(event.size() + text.size() + 16);
  do {
    const std::size_t end = text.find('\n');
    event += "data: ";
    event += text.substr(0, end);
    event += '\n';
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  } while (!text.empty());
  event += '\n';
  return event;
}

}  // namespace

PageServer::PageServer(Options options, Token token, EventSink& sink)
    : options_(options),
      token_(std::move(token)),
      sink_(sink),
      http_(std::make_unique<httplib::Server>()),
      replies_(std::make_shared<ReplyBoard>()) {}

Expected<std::unique_ptr<PageServer>> PageServer::start(Options options, Token token, EventSink& sink) {
  if (options.port < 0 || options.port > 65535)
    return Error{"port " + std::to_string(options.port) + " is out of range (0 to 65535)"};

  std::unique_ptr<PageServer> server(new PageServer(options, std::move(token), sink));
  httplib::Server& http = *server->http_;
  // Only SO_REUSEADDR: the library's default adds SO_REUSEPORT, which would let a second server
  // share the port silently instead of failing.
  http.set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  http.new_task_queue = [] { return new httplib::ThreadPool(kPoolThreads); };
  http.set_payload_max_length(kMaxBodyBytes);
  http.set_keep_alive_timeout(kKeepAliveSeconds);
  // The library writes a response's head and body separately; without this the second write
  // waits for the client's delayed acknowledgement (about 40 ms per event on loopback).
  http.set_tcp_nodelay(true);

  if (options.port == 0) {
    server->port_ = http.bind_to_any_port(kLoopback);
    if (server->port_ <= 0) return Error{"cannot listen on 127.0.0.1 at any port"};
  } else {
    if (!http.bind_to_port(kLoopback, options.port))
      return Error{"cannot listen on 127.0.0.1:" + std::to_string(options.port) +
                   " (is another program using that port?)"};
    server->port_ = options.port;
  }
  server->guard_ = std::make_unique<RequestGuard>(server->token_, server->port_);
  server->installRoutes();

  server->listener_ = std::thread([&http] { http.listen_after_bind(); });
  // stop() only takes effect once the accept loop runs; wait for it so a quick stop is never lost.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!http.is_running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      const int port = server->port_;
      // The accept thread may still start and use the server: leave both to the process's end.
      server->listener_.detach();
      (void)server.release();
      return Error{"the server on 127.0.0.1:" + std::to_string(port) + " did not start"};
    }
    std::this_thread::yield();
  }
  return server;
}

PageServer::~PageServer() { stop(); }

std::string PageServer::address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_.text();
}

void PageServer::stop() {
  if (isStopped_) return;
  isStopped_ = true;
  hub_.close();
  {
    std::lock_guard lock(replies_->mutex);
    replies_->isStopping = true;
  }
  replies_->changed.notify_all();
  http_->stop();
  if (listener_.joinable()) listener_.join();
}

void PageServer::installRoutes() {
  httplib::Server& http = *http_;

  http.set_default_headers({
      {"Content-Security-Policy",
       "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
       "connect-src 'self'; font-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
      {"X-Frame-Options", "DENY"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"Cross-Origin-Resource-Policy", "same-origin"},
      {"Cache-Control", "no-store"},
  });

  // The guard runs before any body is read, so a refused request costs nothing.
  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const std::string host = req.get_header_value("Host");
    const std::string origin = req.get_header_value("Origin");
    const std::string fetchSite = req.get_header_value("Sec-Fetch-Site");
    const std::string cookies = req.get_header_value("Cookie");
    const std::string queryToken = req.get_param_value("token");
    const Verdict verdict = guard_->check({req.method, host, origin, fetchSite, cookies, queryToken});
    if (!verdict.isAllowed) {
      refuse(res, 403, verdict.reason);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (verdict.source == TokenSource::Query && req.method == "GET" && req.path == "/") {
      // Hand the token to the page as a cookie and take it out of the address bar.
      res.set_header("Set-Cookie", guard_->setCookieHeader());
      res.set_redirect("/", 303);
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  http.Get("/api/tree", [this](const httplib::Request&, httplib::Response& res) {
    const Snapshot snapshot = hub_.latest();
    res.set_header("X-Tarn-Version", std::to_string(snapshot.version));
    res.set_content(*snapshot.text(), "application/json");
  });

  http.Get("/api/stream", [this](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-Accel-Buffering", "no");
    auto sent = std::make_shared<std::optional<std::uint64_t>>();
    res.set_chunked_content_provider(
        "text/event-stream", [this, sent](std::size_t, httplib::DataSink& sink) {
          std::optional<Snapshot> next;
          if (!sent->has_value()) {
            static constexpr std::string_view kRetry = "retry: 1000\n\n";
            if (!sink.write(kRetry.data(), kRetry.size())) return false;
            next = hub_.latest();
          } else {
            next = hub_.waitForNewer(**sent, std::chrono::steady_clock::now() + options_.streamKeepAlive);
          }
          if (hub_.isClosed()) {
            sink.done();
            return true;
          }
          if (!next) {
            static constexpr std::string_view kKeepAlive = ": keep-alive\n\n";
            return sink.write(kKeepAlive.data(), kKeepAlive.size());
          }
          // A reader that has the patch's base gets the patch; one that missed versions, the whole.
          const bool takesPatch = next->patch && sent->has_value() && **sent == next->base;
          const std::string event = takesPatch ? formatEvent("patch", next->version, *next->patch)
                                               : formatEvent("snapshot", next->version, *next->text());
          *sent = next->version;
          return sink.write(event.data(), event.size());
        });
  });

  http.Post("/api/event", [this](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& reader) {
    std::optional<std::string> body = readBounded(reader);
    if (!body) return refuseTooLong(res);
    nlohmann::json event = nlohmann::json::parse(*body, nullptr, /*allow_exceptions=*/false);
    if (event.is_discarded()) return refuse(res, 400, "malformed event: the body is not JSON");
    if (!event.is_object()) return refuse(res, 400, "malformed event: expected a JSON object");

    auto outcome = std::make_shared<std::optional<EventOutcome>>();
    sink_.deliver(std::move(event), [board = replies_, outcome](EventOutcome result) {
      {
        std::lock_guard lock(board->mutex);
        assert(!outcome->has_value() && "an event sink replied twice");
        *outcome = std::move(result);
      }
      board->changed.notify_all();
    });

    std::unique_lock lock(replies_->mutex);
    const bool answered = replies_->changed.wait_for(lock, options_.eventReplyTimeout, [&] {
      return outcome->has_value() || replies_->isStopping;
    });
    if (!answered || !outcome->has_value())
      return refuse(res, 503, "the program did not answer the event in time");
    const EventOutcome& result = **outcome;
    switch (result.kind) {
      case EventOutcome::Kind::Applied:
        res.set_content(nlohmann::json{{"version", result.version}}.dump(), "application/json");
        return;
      case EventOutcome::Kind::Rejected:
        return refuse(res, 400, result.error);
    }
  });

  http.Post("/api/scheme", [this](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& reader) {
    std::optional<std::string> text = readBounded(reader);
    if (!text) return refuseTooLong(res);
    const nlohmann::json body = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    const nlohmann::json* scheme = body.is_object() && body.contains("scheme") ? &body["scheme"] : nullptr;
    if (scheme && *scheme == "light") {
      sink_.setColorScheme(ui::ColorScheme::Light);
    } else if (scheme && *scheme == "dark") {
      sink_.setColorScheme(ui::ColorScheme::Dark);
    } else {
      return refuse(res, 400, R"(malformed colour scheme: expected {"scheme":"light"} or {"scheme":"dark"})");
    }
    res.status = 204;
  });

  http.Get(R"(/[A-Za-z0-9._-]*)", [](const httplib::Request& req, httplib::Response& res) {
    const std::optional<PageAsset> asset = PageAssets::find(req.path);
    if (!asset && req.path == "/favicon.ico") {
      // Browsers ask for an icon on their own; the page has none, and saying so quietly keeps
      // a failed request out of its console. The guard has passed this request like any other.
      res.status = 204;
      return;
    }
    if (!asset) return refuse(res, 404, "no such page");
    res.set_content(asset->bytes.data(), asset->bytes.size(), std::string(asset->contentType).c_str());
  });

  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    switch (res.status) {
      case 413: return refuseTooLong(res);
      case 404: return refuse(res, 404, "no such page");
      default: return refuse(res, res.status, "the request was refused");
    }
  });
}

}  // namespace tarn::web
