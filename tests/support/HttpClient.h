// HttpClient: a small blocking HTTP/1.1 client for tests of the page server (Boost.Beast over one
// socket to 127.0.0.1). A client keeps its connection between requests until the server closes
// it; a request on a closed connection fails. Every read and write gives up after the client's
// bound, so a server that never answers fails the test instead of hanging it. Adds a Host header
// naming 127.0.0.1:PORT unless the request brings its own.
#pragma once

#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

namespace tarn::test {

struct HttpResponse {
  unsigned status = 0;
  boost::beast::http::fields headers;
  std::string body;
  /// For stream(): the server ended the body (or closed the connection) before the reader stopped.
  bool isEnded = false;

  std::string header(std::string_view name) const {
    const auto value = headers[boost::beast::string_view(name.data(), name.size())];
    return std::string(value.data(), value.size());
  }
  bool hasHeader(std::string_view name) const {
    return headers.find(boost::beast::string_view(name.data(), name.size())) != headers.end();
  }
};

class HttpClient {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;
  /// Called with everything a stream sent so far; returns whether to go on reading.
  using StreamReader = std::function<bool(const std::string& received)>;

  explicit HttpClient(int port, std::chrono::milliseconds bound = std::chrono::seconds(5))
      : port_(port), bound_(bound) {}

  std::optional<HttpResponse> get(std::string_view target, const Headers& headers = {}) {
    return exchange(request(boost::beast::http::verb::get, target, headers));
  }

  std::optional<HttpResponse> post(std::string_view target, const Headers& headers, std::string body,
                                   std::string_view contentType = "application/json") {
    Request message = request(boost::beast::http::verb::post, target, headers);
    message.set(boost::beast::http::field::content_type, boost::beast::string_view(contentType.data(), contentType.size()));
    message.body() = std::move(body);
    message.prepare_payload();
    return exchange(std::move(message));
  }

  /// A POST whose body goes out in chunks (no length up front).
  std::optional<HttpResponse> postChunked(std::string_view target, const Headers& headers,
                                          const std::vector<std::string>& pieces) {
    namespace http = boost::beast::http;
    if (!connect()) return std::nullopt;
    http::request<http::empty_body> head = request<http::empty_body>(http::verb::post, target, headers);
    head.set(http::field::content_type, "application/json");
    head.chunked(true);
    boost::system::error_code ec;
    http::request_serializer<http::empty_body> serializer(head);
    http::write_header(socket_, serializer, ec);
    for (const std::string& piece : pieces) {
      if (!ec) boost::asio::write(socket_, http::make_chunk(boost::asio::buffer(piece)), ec);
    }
    if (!ec) boost::asio::write(socket_, http::make_chunk_last(), ec);
    if (ec) return fail("writing the chunked body", ec);
    return readResponse();
  }

  /// GETs `target` and reads the body as it comes, handing `reader` all of it so far after each
  /// piece, until the reader says stop or the server ends it.
  std::optional<HttpResponse> stream(std::string_view target, const Headers& headers, const StreamReader& reader) {
    namespace http = boost::beast::http;
    if (!send(request(boost::beast::http::verb::get, target, headers))) return std::nullopt;
    Parser parser;
    unbound(parser);
    boost::system::error_code ec;
    http::read_header(socket_, buffer_, parser, ec);
    if (ec) return fail("reading the stream's head", ec);
    bool isEnded = false;
    while (true) {
      if (parser.is_done()) {
        isEnded = true;
        break;
      }
      http::read_some(socket_, buffer_, parser, ec);
      if (ec == http::error::need_buffer) ec = {};
      if (ec == http::error::end_of_stream || ec == http::error::partial_message || ec == boost::asio::error::eof ||
          ec == boost::asio::error::connection_reset) {
        isEnded = true;
        break;
      }
      if (ec) return fail("reading the stream", ec);
      if (!reader(parser.get().body())) break;
    }
    HttpResponse response = responseOf(parser);
    response.isEnded = isEnded;
    return response;
  }

  /// Sends raw bytes on the connection (a request the client library would not write).
  bool sendRaw(std::string_view bytes) {
    if (!connect()) return false;
    boost::system::error_code ec;
    boost::asio::write(socket_, boost::asio::buffer(bytes.data(), bytes.size()), ec);
    if (ec) fail("writing", ec);
    return !ec;
  }

  /// Reads one response on the connection.
  std::optional<HttpResponse> readResponse() {
    Parser parser;
    unbound(parser);
    boost::system::error_code ec;
    boost::beast::http::read(socket_, buffer_, parser, ec);
    if (ec) return fail("reading the answer", ec);
    if (!parser.get().keep_alive()) close();
    return responseOf(parser);
  }

  /// True when the server has closed the connection: a read finds its end, within the bound.
  bool isClosedByServer() {
    if (!socket_.is_open()) return true;
    char byte = 0;
    boost::system::error_code ec;
    const std::size_t read = socket_.read_some(boost::asio::buffer(&byte, 1), ec);
    return read == 0 && (ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset);
  }

  void close() {
    boost::system::error_code ignored;
    socket_.close(ignored);
  }

  const std::string& error() const { return error_; }

 private:
  using Parser = boost::beast::http::response_parser<boost::beast::http::string_body>;

  // Test answers may be of any length.
  static void unbound(Parser& parser) { parser.body_limit(std::numeric_limits<std::uint64_t>::max()); }

  static HttpResponse responseOf(Parser& parser) {
    HttpResponse response;
    response.status = parser.get().result_int();
    response.headers = parser.get().base();
    response.body = std::move(parser.get().body());
    return response;
  }

  template <class Body = boost::beast::http::string_body>
  using RequestOf = boost::beast::http::request<Body>;
  using Request = RequestOf<>;

  template <class Body = boost::beast::http::string_body>
  RequestOf<Body> request(boost::beast::http::verb verb, std::string_view target, const Headers& headers) const {
    RequestOf<Body> message(verb, boost::beast::string_view(target.data(), target.size()), 11);
    bool hasHost = false;
    for (const auto& [name, value] : headers) {
      message.insert(name, value);
      hasHost = hasHost || boost::beast::iequals(name, "Host");
    }
    if (!hasHost) message.set(boost::beast::http::field::host, "127.0.0.1:" + std::to_string(port_));
    return message;
  }

  bool connect() {
    if (socket_.is_open()) return true;
    boost::system::error_code ec;
    socket_.connect({boost::asio::ip::address_v4::loopback(), static_cast<unsigned short>(port_)}, ec);
    if (ec) {
      fail("connecting", ec);
      return false;
    }
    // Blocking reads and writes that give up after the bound.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(bound_).count();
    timeval bound{static_cast<time_t>(micros / 1'000'000), static_cast<suseconds_t>(micros % 1'000'000)};
    setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
    setsockopt(socket_.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof(bound));
    return true;
  }

  template <class Message>
  bool send(Message message) {
    if (!connect()) return false;
    boost::system::error_code ec;
    boost::beast::http::write(socket_, message, ec);
    if (ec) fail("writing the request", ec);
    return !ec;
  }

  std::optional<HttpResponse> exchange(Request message) {
    if (!send(std::move(message))) return std::nullopt;
    return readResponse();
  }

  std::nullopt_t fail(std::string_view what, const boost::system::error_code& ec) {
    error_ = std::string(what) + ": " + ec.message();
    close();
    return std::nullopt;
  }

  int port_;
  std::chrono::milliseconds bound_;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_{io_};
  boost::beast::flat_buffer buffer_;
  std::string error_;
};

}  // namespace tarn::test
