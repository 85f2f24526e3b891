#include "platform/web/PageServer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <list>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http.hpp>

#include "platform/json/JsonText.h"
#include "platform/web/PageAssets.h"
#include "platform/web/RequestGuard.h"

namespace tarn::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

constexpr std::size_t kMaxHeadBytes = 16 * 1024;
// A chunked body has no length to refuse up front: past kMaxBodyBytes its pieces are dropped but
// still read, so the connection stays usable for the next request. Past this much the connection
// is closed instead.
constexpr std::uint64_t kMaxDiscardedBytes = 1024 * 1024;
// The kernel caps the backlog at net.core.somaxconn; a burst of connections waits there instead
// of being refused.
constexpr int kListenBacklog = 4096;
// After an answer that ends a connection, what the client still sends is read and dropped for a
// while, so that closing with unread data does not reset the connection before the client has
// read the answer.
constexpr std::chrono::milliseconds kLingerTimeout{2'000};
constexpr std::chrono::milliseconds kStopWriteTimeout{1'000};
constexpr std::chrono::milliseconds kAcceptRetry{50};

constexpr std::string_view kTooLong = "the request body is longer than 64 KiB";
const auto kLineEnd = std::make_shared<const std::string>("\r\n");

std::string_view view(beast::string_view text) { return {text.data(), text.size()}; }

// A request body kept up to PageServer::kMaxBodyBytes; past that the pieces are dropped and the
// body is marked too long (the parser's own limit bounds what is read at all).
struct BoundedBody {
  struct value_type {
    std::string text;
    bool isTooLong = false;
  };

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

    void init(const boost::optional<std::uint64_t>&, error_code& ec) { ec = {}; }

    template <class ConstBuffers>
    std::size_t put(const ConstBuffers& buffers, error_code& ec) {
      ec = {};
      const std::size_t size = asio::buffer_size(buffers);
      if (body_.isTooLong || body_.text.size() + size > PageServer::kMaxBodyBytes) {
        body_.isTooLong = true;
        body_.text.clear();
        return size;
      }
      for (const asio::const_buffer buffer : beast::buffers_range_ref(buffers))
        body_.text.append(static_cast<const char*>(buffer.data()), buffer.size());
      return size;
    }

    void finish(error_code& ec) { ec = {}; }

   private:
    value_type& body_;
  };
};

using Parser = http::request_parser<BoundedBody>;
using Response = http::response<http::string_body>;

// "%41" is "A"; with `plusIsSpace` (a query) "+" is a space. A broken escape stays as it is.
std::string percentDecoded(std::string_view text, bool plusIsSpace) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      decoded += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else if (plusIsSpace && text[i] == '+') {
      decoded += ' ';
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

struct Target {
  std::string path;
  std::string token;  // the first ?token= value, empty when none
};

Target parseTarget(std::string_view target) {
  Target parsed;
  const std::size_t question = target.find('?');
  parsed.path = percentDecoded(target.substr(0, question), false);
  std::string_view query = question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
    const std::size_t equals = pair.find('=');
    if (percentDecoded(pair.substr(0, equals), true) != "token") continue;
    parsed.token = equals == std::string_view::npos ? std::string() : percentDecoded(pair.substr(equals + 1), true);
    break;
  }
  return parsed;
}

void addSafetyHeaders(http::fields& fields) {
  fields.set("Content-Security-Policy",
             "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
             "connect-src 'self'; font-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
  fields.set("X-Frame-Options", "DENY");
  fields.set("X-Content-Type-Options", "nosniff");
  fields.set("Referrer-Policy", "no-referrer");
  fields.set("Cross-Origin-Resource-Policy", "same-origin");
  fields.set(http::field::cache_control, "no-store");
}

Response respond(http::status status, std::string body = {}, std::string_view contentType = {}) {
  Response response(status, 11);
  addSafetyHeaders(response.base());
  if (!contentType.empty()) response.set(http::field::content_type, beast::string_view(contentType.data(), contentType.size()));
  response.body() = std::move(body);
  return response;
}

Response refusal(http::status status, std::string_view message) {
  return respond(status, nlohmann::json{{"error", message}}.dump(), "application/json");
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

class Connection;

}  // namespace

struct PageServer::Core {
  Core(Options serverOptions, Token launchToken, EventSink& eventSink)
      : options(serverOptions), token(std::move(launchToken)), sink(eventSink) {}

  void accept();
  bool closeOldestWaiting();
  void pumpStreams();
  void shutdown();
  /// The event that sends `snapshot` to a stream, as a patch or whole: formatted once per
  /// version and shared by every stream.
  std::shared_ptr<const std::string> eventFor(const Snapshot& snapshot, bool isPatch);

  const Options options;
  const Token token;
  EventSink& sink;
  SnapshotHub hub;
  std::optional<RequestGuard> guard;  // set once the port is known, before serving
  std::weak_ptr<Core> self;           // for replies that come after the server is gone

  asio::io_context io{1};
  // Everything below lives on the server's thread. Sockets go before the context that runs them.
  tcp::acceptor acceptor{io};
  asio::steady_timer acceptRetry{io};
  std::list<std::shared_ptr<Connection>> connections;
  std::list<Connection*> waitingForHead;  // oldest first
  std::list<Connection*> streams;         // oldest first
  std::atomic<bool> isPumpPosted{false};
  bool isStopping = false;
  std::uint64_t formattedVersion = 0;
  std::shared_ptr<const std::string> formattedWhole, formattedPatch;  // of formattedVersion
};

namespace {

// One client connection, from accept to close, on the server's thread. It reads a request head,
// checks it, reads the body when the route takes one, answers, and reads the next head (or, for
// /api/stream, sends snapshots until it ends). Every phase has a deadline.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(PageServer::Core& core, tcp::socket socket)
      : core_(core), socket_(std::move(socket)), timer_(core.io) {}

  void start(std::list<std::shared_ptr<Connection>>::iterator registeredAt) {
    registeredAt_ = registeredAt;
    readHead();
  }

  /// At once, without waiting for the client. Safe to call more than once.
  void close() {
    if (phase_ == Phase::Closed) return;
    const std::shared_ptr<Connection> keep = shared_from_this();
    phase_ = Phase::Closed;
    leaveLists();
    ++timerGeneration_;
    timer_.cancel();
    error_code ignored;
    socket_.close(ignored);
    core_.connections.erase(registeredAt_);
  }

  /// The server stops: an event waiting for the program is answered 503, everything else closes.
  void stopServing() {
    if (phase_ == Phase::Answering) return answer(refusal(http::status::service_unavailable, "the program is stopping"));
    close();
  }

  /// A newer stream took this one's place: it gets the event "replaced" and ends.
  void replace() {
    leaveLists();
    if (phase_ != Phase::Streaming) return;
    phase_ = Phase::StreamEnding;
    if (!isSending_) sendStreamEnd();
  }

  /// Sends the newest snapshot unless it was sent or a send is in progress (then its completion
  /// comes back here).
  void pump() {
    if (phase_ != Phase::Streaming || isSending_) return;
    const Snapshot next = core_.hub.latest();
    if (sentVersion_ && next.version <= *sentVersion_) return;
    // A reader that has the patch's base gets the patch; one that missed versions, the whole.
    const bool takesPatch = next.patch && sentVersion_ && *sentVersion_ == next.base;
    sentVersion_ = next.version;
    send(core_.eventFor(next, takesPatch));
  }

  bool isWaitingForHead() const { return phase_ == Phase::Head; }

 private:
  enum class Phase { Head, Body, Answering, Writing, Streaming, StreamEnding, Lingering, Closed };
  enum class BodyUse { Event, Scheme };

  // Runs `onExpiry` after `after` unless the timer is set again or the connection closes first.
  template <class OnExpiry>
  void arm(std::chrono::milliseconds after, OnExpiry onExpiry) {
    const std::uint64_t generation = ++timerGeneration_;
    timer_.expires_after(after);
    timer_.async_wait([self = shared_from_this(), generation, onExpiry](const error_code& ec) {
      if (ec || generation != self->timerGeneration_ || self->phase_ == Phase::Closed) return;
      onExpiry(*self);
    });
  }

  void leaveLists() {
    if (waitingAt_) core_.waitingForHead.erase(*std::exchange(waitingAt_, std::nullopt));
    if (streamAt_) core_.streams.erase(*std::exchange(streamAt_, std::nullopt));
  }

  void readHead() {
    phase_ = Phase::Head;
    parser_.emplace();
    parser_->header_limit(kMaxHeadBytes);
    // No limit while the head is read, so a long body is refused (413) only after the guard.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    waitingAt_ = core_.waitingForHead.insert(core_.waitingForHead.end(), this);
    arm(core_.options.headTimeout, [](Connection& self) { self.close(); });
    http::async_read_header(socket_, buffer_, *parser_, [self = shared_from_this()](const error_code& ec, std::size_t) {
      self->onHead(ec);
    });
  }

  void onHead(const error_code& ec) {
    if (phase_ != Phase::Head) return;
    leaveLists();
    if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == asio::error::operation_aborted ||
        ec == asio::error::connection_reset)
      return close();
    if (ec) {
      version_ = 11;
      isKeepAlive_ = false;
      return answer(refusal(http::status::bad_request, "the request was refused"));
    }
    const auto& request = parser_->get();
    version_ = request.version();
    isKeepAlive_ = request.keep_alive();
    isHeadRequest_ = request.method() == http::verb::head;
    handleRequest();
  }

  void handleRequest() {
    const auto& request = parser_->get();
    const std::string_view method = view(request.method_string());
    const Target target = parseTarget(view(request.target()));
    const Verdict verdict = core_.guard->check({method, view(request[http::field::host]), view(request[http::field::origin]),
                                                view(request["Sec-Fetch-Site"]), view(request[http::field::cookie]),
                                                target.token});
    if (!verdict.isAllowed) return answer(refusal(http::status::forbidden, verdict.reason));

    const bool isRead = method == "GET" || method == "HEAD";
    if (isRead && target.path == "/" && method == "GET" && verdict.source == TokenSource::Query) {
      // Hand the token to the page as a cookie and take it out of the address bar.
      Response response = respond(http::status::see_other);
      response.set(http::field::set_cookie, core_.guard->setCookieHeader());
      response.set(http::field::location, "/");
      return answer(std::move(response));
    }
    if (isRead && target.path == "/api/tree") {
      const Snapshot snapshot = core_.hub.latest();
      Response response = respond(http::status::ok, *snapshot.text(), "application/json");
      response.set("X-Tarn-Version", std::to_string(snapshot.version));
      return answer(std::move(response));
    }
    if (isRead && target.path == "/api/stream") {
      if (isHeadRequest_) return answer(respond(http::status::ok, {}, "text/event-stream"));
      return startStream();
    }
    if (isRead) {
      if (const std::optional<PageAsset> asset = PageAssets::find(target.path))
        return answer(respond(http::status::ok, std::string(asset->bytes), asset->contentType));
      // Browsers ask for an icon on their own; the page has none, and saying so quietly keeps
      // a failed request out of its console. The guard has passed this request like any other.
      if (target.path == "/favicon.ico") return answer(respond(http::status::no_content));
      return answer(refusal(http::status::not_found, "no such page"));
    }
    if (method == "POST" && target.path == "/api/event") return readBody(BodyUse::Event);
    if (method == "POST" && target.path == "/api/scheme") return readBody(BodyUse::Scheme);
    answer(refusal(http::status::not_found, "no such page"));
  }

  void readBody(BodyUse use) {
    if (parser_->is_done()) return useBody(use, {});
    if (const boost::optional<std::uint64_t> length = parser_->content_length(); length && *length > PageServer::kMaxBodyBytes)
      return answer(refusal(http::status::payload_too_large, kTooLong));
    parser_->body_limit(kMaxDiscardedBytes);
    phase_ = Phase::Body;
    arm(core_.options.bodyTimeout, [](Connection& self) { self.close(); });
    const auto read = [this, use] {
      http::async_read(socket_, buffer_, *parser_, [self = shared_from_this(), use](const error_code& ec, std::size_t) {
        if (self->phase_ != Phase::Body) return;
        if (ec == http::error::body_limit) return self->answer(refusal(http::status::payload_too_large, kTooLong));
        if (ec) return self->close();
        BoundedBody::value_type& body = self->parser_->get().body();
        if (body.isTooLong) return self->answer(refusal(http::status::payload_too_large, kTooLong));
        self->useBody(use, std::move(body.text));
      });
    };
    if (!beast::iequals(parser_->get()[http::field::expect], "100-continue")) return read();
    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    asio::async_write(socket_, asio::buffer(kContinue.data(), kContinue.size()),
                      [self = shared_from_this(), read](const error_code& ec, std::size_t) {
                        if (self->phase_ != Phase::Body) return;
                        if (ec) return self->close();
                        read();
                      });
  }

  void useBody(BodyUse use, std::string text) {
    switch (use) {
      case BodyUse::Event: return deliverEvent(text);
      case BodyUse::Scheme: return takeScheme(text);
    }
  }

  void deliverEvent(const std::string& text) {
    // The parser would take "{...}", a NUL and anything after it for "{...}": the bounds of
    // every reader come first.
    nlohmann::json event = checkJsonTextBounds(text) ? nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false)
                                                     : nlohmann::json(nlohmann::json::value_t::discarded);
    if (event.is_discarded()) return answer(refusal(http::status::bad_request, "malformed event: the body is not JSON"));
    if (!event.is_object()) return answer(refusal(http::status::bad_request, "malformed event: expected a JSON object"));

    phase_ = Phase::Answering;
    const std::uint64_t generation = ++replyGeneration_;
    arm(core_.options.eventReplyTimeout, [](Connection& self) {
      self.answer(refusal(http::status::service_unavailable, "the program did not answer the event in time"));
    });
    // The reply may come on any thread, at once or later, also after the server is gone.
    core_.sink.deliver(std::move(event), [server = core_.self, connection = weak_from_this(), generation](EventOutcome outcome) {
      const std::shared_ptr<PageServer::Core> core = server.lock();
      if (!core) return;
      asio::post(core->io, [connection, generation, outcome = std::move(outcome)]() mutable {
        if (const std::shared_ptr<Connection> self = connection.lock()) self->takeOutcome(generation, std::move(outcome));
      });
    });
  }

  void takeOutcome(std::uint64_t generation, EventOutcome outcome) {
    if (phase_ != Phase::Answering || generation != replyGeneration_) return;
    switch (outcome.kind) {
      case EventOutcome::Kind::Applied: {
        Response response = respond(http::status::ok, nlohmann::json{{"version", outcome.version}}.dump(), "application/json");
        if (outcome.mainQueueMs) {
          char timing[48];
          std::snprintf(timing, sizeof timing, "main;dur=%.3f", *outcome.mainQueueMs);
          response.set("Server-Timing", timing);
        }
        return answer(std::move(response));
      }
      case EventOutcome::Kind::Rejected:
        return answer(refusal(http::status::bad_request, outcome.error));
    }
  }

  void takeScheme(const std::string& text) {
    const nlohmann::json body = checkJsonTextBounds(text) ? nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false)
                                                          : nlohmann::json();
    const nlohmann::json* scheme = body.is_object() && body.contains("scheme") ? &body["scheme"] : nullptr;
    if (scheme && *scheme == "light") {
      core_.sink.setColorScheme(ui::ColorScheme::Light);
    } else if (scheme && *scheme == "dark") {
      core_.sink.setColorScheme(ui::ColorScheme::Dark);
    } else {
      return answer(refusal(http::status::bad_request,
                            R"(malformed colour scheme: expected {"scheme":"light"} or {"scheme":"dark"})"));
    }
    answer(respond(http::status::no_content));
  }

  // Writes `response`; then reads the next request, or ends the connection when the client asked
  // for that, part of the request is still unread, or the server stops.
  void answer(Response response) {
    const bool isBodyUnread = parser_ && !parser_->is_done();
    const bool keepsOpen = isKeepAlive_ && !isBodyUnread && !core_.isStopping;
    response.version(version_);
    response.keep_alive(keepsOpen);
    response.prepare_payload();
    phase_ = Phase::Writing;
    response_.emplace(std::move(response));
    arm(core_.isStopping ? kStopWriteTimeout : core_.options.writeTimeout, [](Connection& self) { self.close(); });
    const auto written = [self = shared_from_this(), keepsOpen](const error_code& ec, std::size_t) {
      self->onAnswered(ec, keepsOpen);
    };
    if (isHeadRequest_) {
      serializer_.emplace(*response_);
      http::async_write_header(socket_, *serializer_, written);
    } else {
      http::async_write(socket_, *response_, written);
    }
  }

  void onAnswered(const error_code& ec, bool keepsOpen) {
    if (phase_ != Phase::Writing) return;
    serializer_.reset();
    response_.reset();
    if (ec || core_.isStopping) return close();
    if (keepsOpen) return readHead();
    linger();
  }

  void linger() {
    phase_ = Phase::Lingering;
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    arm(kLingerTimeout, [](Connection& self) { self.close(); });
    discardUntilEnd();
  }

  // Reads and drops what the client sends until it closes (a lingering close, or a stream, whose
  // client has nothing more to say: its end closes the stream at once).
  void discardUntilEnd() {
    if (isDiscarding_) return;
    isDiscarding_ = true;
    socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](const error_code& ec, std::size_t size) {
      self->isDiscarding_ = false;
      if (self->phase_ == Phase::Closed) return;
      self->discarded_ += size;
      if (ec || self->discarded_ > kMaxDiscardedBytes) return self->close();
      self->discardUntilEnd();
    });
  }

  void startStream() {
    phase_ = Phase::Streaming;
    isChunked_ = version_ >= 11;
    streamAt_ = core_.streams.insert(core_.streams.end(), this);
    // Newest kept: the oldest streams beyond the bound end.
    while (core_.streams.size() > core_.options.maxStreams) core_.streams.front()->replace();

    http::response<http::empty_body> head(http::status::ok, version_);
    addSafetyHeaders(head.base());
    head.set(http::field::content_type, "text/event-stream");
    head.set("X-Accel-Buffering", "no");
    if (isChunked_) {
      head.chunked(true);
    } else {
      head.keep_alive(false);  // an HTTP/1.0 stream ends with the connection
    }
    std::ostringstream text;
    text << head.base();
    outgoing_.push_back(std::make_shared<const std::string>(text.str()));
    discardUntilEnd();
    frame(shared("retry: 1000\n\n"));
    pump();
    if (!isSending_) write();
  }

  static std::shared_ptr<const std::string> shared(std::string_view text) {
    return std::make_shared<const std::string>(text);
  }

  // Adds `text` to what goes out next, as one chunk of a chunked stream.
  void frame(std::shared_ptr<const std::string> text) {
    if (isChunked_) {
      std::ostringstream size;
      size << std::hex << text->size() << "\r\n";
      outgoing_.push_back(shared(size.str()));
    }
    outgoing_.push_back(std::move(text));
    if (isChunked_) outgoing_.push_back(kLineEnd);
  }

  void send(std::shared_ptr<const std::string> text) {
    frame(std::move(text));
    write();
  }

  void write() {
    isSending_ = true;
    arm(core_.options.writeTimeout, [](Connection& self) { self.close(); });
    buffers_.clear();
    for (const std::shared_ptr<const std::string>& piece : outgoing_) buffers_.push_back(asio::buffer(*piece));
    asio::async_write(socket_, buffers_, [self = shared_from_this()](const error_code& ec, std::size_t) {
      self->onSent(ec);
    });
  }

  void onSent(const error_code& ec) {
    isSending_ = false;
    if (phase_ != Phase::Streaming && phase_ != Phase::StreamEnding) return;
    if (ec) return close();
    outgoing_.clear();
    if (phase_ == Phase::StreamEnding) return isStreamEndSent_ ? linger() : sendStreamEnd();
    pump();
    if (!isSending_) arm(core_.options.streamKeepAlive, [](Connection& self) { self.send(shared(": keep-alive\n\n")); });
  }

  void sendStreamEnd() {
    isStreamEndSent_ = true;
    frame(shared("event: replaced\ndata: {}\n\n"));
    if (isChunked_) outgoing_.push_back(shared("0\r\n\r\n"));
    write();
  }

  PageServer::Core& core_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  std::uint64_t timerGeneration_ = 0;
  Phase phase_ = Phase::Head;
  std::list<std::shared_ptr<Connection>>::iterator registeredAt_;
  std::optional<std::list<Connection*>::iterator> waitingAt_;
  std::optional<std::list<Connection*>::iterator> streamAt_;

  beast::flat_buffer buffer_{2 * kMaxHeadBytes};
  std::optional<Parser> parser_;
  unsigned version_ = 11;
  bool isKeepAlive_ = false;
  bool isHeadRequest_ = false;
  std::uint64_t replyGeneration_ = 0;
  std::optional<Response> response_;
  std::optional<http::response_serializer<http::string_body>> serializer_;

  std::optional<std::uint64_t> sentVersion_;
  bool isChunked_ = true;
  bool isSending_ = false;
  bool isStreamEndSent_ = false;
  // What goes out next (or is going out): the pieces and, while a write runs, their buffers.
  std::vector<std::shared_ptr<const std::string>> outgoing_;
  std::vector<asio::const_buffer> buffers_;

  std::array<char, 4096> scratch_{};
  bool isDiscarding_ = false;
  std::uint64_t discarded_ = 0;
};

}  // namespace

void PageServer::Core::accept() {
  acceptor.async_accept([this](const error_code& ec, tcp::socket socket) {
    if (isStopping || ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of file descriptors, or a passing failure: make room by closing the connection that
      // has waited longest for its head, else try again shortly.
      if (closeOldestWaiting()) return accept();
      acceptRetry.expires_after(kAcceptRetry);
      acceptRetry.async_wait([this](const error_code& waited) {
        if (!waited && !isStopping) accept();
      });
      return;
    }
    if (connections.size() >= options.maxConnections && !closeOldestWaiting()) {
      error_code ignored;
      socket.close(ignored);  // every connection is busy with a request or a stream
    } else {
      error_code ignored;
      // Answers go out in one write, and each stream event at once.
      socket.set_option(tcp::no_delay(true), ignored);
      auto connection = std::make_shared<Connection>(*this, std::move(socket));
      connection->start(connections.insert(connections.end(), connection));
    }
    accept();
  });
}

bool PageServer::Core::closeOldestWaiting() {
  if (waitingForHead.empty()) return false;
  waitingForHead.front()->close();
  return true;
}

void PageServer::Core::pumpStreams() {
  isPumpPosted.store(false);
  const std::list<Connection*> open = streams;  // a pump never closes, but keep the walk plain
  for (Connection* stream : open) stream->pump();
}

std::shared_ptr<const std::string> PageServer::Core::eventFor(const Snapshot& snapshot, bool isPatch) {
  if (formattedVersion != snapshot.version) {
    formattedVersion = snapshot.version;
    formattedWhole.reset();
    formattedPatch.reset();
  }
  std::shared_ptr<const std::string>& event = isPatch ? formattedPatch : formattedWhole;
  if (!event)
    event = std::make_shared<const std::string>(isPatch ? formatEvent("patch", snapshot.version, *snapshot.patch)
                                                        : formatEvent("snapshot", snapshot.version, *snapshot.text()));
  return event;
}

void PageServer::Core::shutdown() {
  isStopping = true;
  error_code ignored;
  acceptor.close(ignored);
  acceptRetry.cancel();
  const std::list<std::shared_ptr<Connection>> open = connections;
  for (const std::shared_ptr<Connection>& connection : open) connection->stopServing();
}

PageServer::PageServer(std::shared_ptr<Core> core) : core_(std::move(core)) {}

Expected<std::unique_ptr<PageServer>> PageServer::start(Options options, Token token, EventSink& sink) {
  if (options.port < 0 || options.port > 65535)
    return Error{"port " + std::to_string(options.port) + " is out of range (0 to 65535)"};

  auto core = std::make_shared<Core>(options, std::move(token), sink);
  core->self = core;
  const auto failure = [&] {
    return options.port == 0 ? Error{"cannot listen on 127.0.0.1 at any port"}
                             : Error{"cannot listen on 127.0.0.1:" + std::to_string(options.port) +
                                     " (is another program using that port?)"};
  };
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(options.port));
  error_code ec;
  core->acceptor.open(endpoint.protocol(), ec);
  // Only SO_REUSEADDR (a restart finds its port free at once): SO_REUSEPORT would let a second
  // server share the port silently instead of failing.
  if (!ec) core->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) core->acceptor.bind(endpoint, ec);
  if (!ec) core->acceptor.listen(kListenBacklog, ec);
  if (ec) return failure();
  const int port = core->acceptor.local_endpoint(ec).port();
  if (ec || port <= 0) return failure();
  core->guard.emplace(core->token, port);

  core->hub.setListener([server = std::weak_ptr<Core>(core)] {
    const std::shared_ptr<Core> alive = server.lock();
    if (!alive || alive->isPumpPosted.exchange(true)) return;
    asio::post(alive->io, [raw = alive.get()] { raw->pumpStreams(); });
  });
  core->accept();

  std::unique_ptr<PageServer> server(new PageServer(core));
  server->port_ = port;
  server->address_ = "http://127.0.0.1:" + std::to_string(port) + "/?token=" + core->token.text();
  server->thread_ = std::thread([raw = core.get()] {
    while (true) {
      try {
        raw->io.run();
        return;
      } catch (const std::exception& error) {
        // A handler threw (out of memory, say): say so and go on serving the other connections.
        std::cerr << "tarn: the page server: " << error.what() << "\n";
      }
    }
  });
  return server;
}

PageServer::~PageServer() { stop(); }

std::string PageServer::address() const { return address_; }

SnapshotHub& PageServer::snapshots() { return core_->hub; }

void PageServer::stop() {
  if (isStopped_) return;
  isStopped_ = true;
  core_->hub.setListener({});
  asio::post(core_->io, [raw = core_.get()] { raw->shutdown(); });
  if (thread_.joinable()) thread_.join();
}

}  // namespace tarn::web
