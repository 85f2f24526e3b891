// ServerLoad: connections that try to starve a page server, on a thread of their own (Boost.Asio):
// idle connections that send nothing, slow clients that send a request head one byte at a time,
// and streams opened with the page's cookie. An idle or slow connection the server closes is
// opened again at once, a stream the server ends before sending it anything is opened again at
// once, and one it ends later is opened again after `streamRetry` (as a page reconnects), so the
// pressure stands as long as the load lives. For the page server's load
// test and benchmark; counts may be read from any thread.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

namespace tarn::test {

class ServerLoad {
 public:
  struct Shape {
    int streams = 200;
    int idle = 500;
    int slow = 60;
    std::chrono::milliseconds slowByteEvery{1000};
    /// How long an ended stream waits before it opens again; none: it stays closed.
    std::optional<std::chrono::milliseconds> streamRetry = std::chrono::milliseconds(1000);
  };

  struct Counts {
    int idleOpen = 0;        // connected, not yet closed by the server
    int idleClosed = 0;      // closed by the server, in all
    int slowOpen = 0;
    int slowClosed = 0;
    int streamsOpen = 0;     // receiving, not yet ended
    int streamsEnded = 0;    // ended by the server, in all
    int streamsReplaced = 0; // ended with the event "replaced", in all
    int streamsEstablished = 0;  // got their first bytes from the server, in all
    int connectFailures = 0;
  };

  /// Opens every connection at once. `cookie` is the page's "tarn-PORT=TOKEN".
  ServerLoad(int port, std::string cookie, Shape shape)
      : endpoint_(boost::asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)),
        host_("127.0.0.1:" + std::to_string(port)),
        cookie_(std::move(cookie)),
        shape_(shape) {
    for (int i = 0; i < shape_.idle; ++i) openIdle();
    for (int i = 0; i < shape_.slow; ++i) openSlow();
    for (int i = 0; i < shape_.streams; ++i) openStream();
    thread_ = std::thread([this] { io_.run(); });
  }

  ~ServerLoad() {
    work_.reset();
    io_.stop();
    thread_.join();
  }

  ServerLoad(const ServerLoad&) = delete;
  ServerLoad& operator=(const ServerLoad&) = delete;

  Counts counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
  }

  /// Waits until `condition` holds for the counts; false when `bound` passed first.
  bool waitUntil(const std::function<bool(const Counts&)>& condition, std::chrono::milliseconds bound) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return condition(counts_); });
  }

 private:
  using tcp = boost::asio::ip::tcp;
  using error_code = boost::system::error_code;

  struct Client {
    explicit Client(boost::asio::io_context& io) : socket(io), timer(io) {}
    tcp::socket socket;
    boost::asio::steady_timer timer;
    std::array<char, 16 * 1024> buffer{};
    std::string tail;      // the last bytes of a stream, to find an event split between reads
    std::size_t sent = 0;  // bytes of a slow head written so far
    char byte = 0;         // the one in flight
    bool isReplaced = false;
    bool isEstablished = false;  // a stream that has received bytes
  };

  template <class Change>
  void count(Change change) {
    {
      std::lock_guard lock(mutex_);
      change(counts_);
    }
    changed_.notify_all();
  }

  // Connects, then calls `connected`; a failed connect is counted and tried again shortly.
  template <class Connected>
  void connect(std::function<void()> reopen, Connected connected) {
    auto client = std::make_shared<Client>(io_);
    client->socket.async_connect(endpoint_, [this, client, reopen, connected](const error_code& ec) {
      if (ec) {
        count([](Counts& c) { ++c.connectFailures; });
        client->timer.expires_after(std::chrono::milliseconds(10));
        client->timer.async_wait([reopen](const error_code&) { reopen(); });
        return;
      }
      connected(client);
    });
  }

  // Waits for the server to close the connection; then `closed`.
  void awaitEnd(const std::shared_ptr<Client>& client, std::function<void()> closed) {
    client->socket.async_read_some(boost::asio::buffer(client->buffer), [this, client, closed](const error_code& ec, std::size_t) {
      if (!ec) return awaitEnd(client, closed);
      client->timer.cancel();
      closed();
    });
  }

  void openIdle() {
    connect([this] { openIdle(); }, [this](const std::shared_ptr<Client>& client) {
      count([](Counts& c) { ++c.idleOpen; });
      awaitEnd(client, [this] {
        count([](Counts& c) {
          --c.idleOpen;
          ++c.idleClosed;
        });
        openIdle();
      });
    });
  }

  void openSlow() {
    connect([this] { openSlow(); }, [this](const std::shared_ptr<Client>& client) {
      count([](Counts& c) { ++c.slowOpen; });
      dribble(client);
      awaitEnd(client, [this] {
        count([](Counts& c) {
          --c.slowOpen;
          ++c.slowClosed;
        });
        openSlow();
      });
    });
  }

  // Sends the next byte of a request head that is never finished in time.
  void dribble(const std::shared_ptr<Client>& client) {
    const std::string head = "GET /api/tree HTTP/1.1\r\nHost: " + host_ + "\r\nCookie: " + cookie_ + "\r\n\r\n";
    if (client->sent >= head.size()) return;
    client->byte = head[client->sent++];
    boost::asio::async_write(client->socket, boost::asio::buffer(&client->byte, 1), [this, client](const error_code& ec, std::size_t) {
      if (ec) return;
      client->timer.expires_after(shape_.slowByteEvery);
      client->timer.async_wait([this, client](const error_code& waited) {
        if (!waited) dribble(client);
      });
    });
  }

  void openStream() {
    connect([this] { openStream(); }, [this](const std::shared_ptr<Client>& client) {
      auto request = std::make_shared<std::string>("GET /api/stream HTTP/1.1\r\nHost: " + host_ + "\r\nCookie: " + cookie_ +
                                                   "\r\nAccept: text/event-stream\r\n\r\n");
      boost::asio::async_write(client->socket, boost::asio::buffer(*request), [this, client, request](const error_code& ec, std::size_t) {
        if (ec) return streamEnded(client, false);
        count([](Counts& c) { ++c.streamsOpen; });
        readStream(client);
      });
    });
  }

  void readStream(const std::shared_ptr<Client>& client) {
    client->socket.async_read_some(boost::asio::buffer(client->buffer), [this, client](const error_code& ec, std::size_t size) {
      if (ec) return streamEnded(client, true);
      if (!client->isEstablished) {
        client->isEstablished = true;
        count([](Counts& c) { ++c.streamsEstablished; });
      }
      static constexpr std::string_view kReplaced = "event: replaced\n";
      client->tail.append(client->buffer.data(), size);
      if (client->tail.find(kReplaced) != std::string::npos) client->isReplaced = true;
      if (client->tail.size() > kReplaced.size()) client->tail.erase(0, client->tail.size() - kReplaced.size());
      readStream(client);
    });
  }

  void streamEnded(const std::shared_ptr<Client>& client, bool wasOpen) {
    count([&](Counts& c) {
      if (wasOpen) {
        --c.streamsOpen;
        ++c.streamsEnded;
      }
      if (client->isReplaced) ++c.streamsReplaced;
    });
    // A stream ended before it got anything (its head came too late for the server, on a busy
    // machine) is opened again at once, so the flood always reaches its number of streams.
    if (!client->isEstablished) return openStream();
    if (!shape_.streamRetry) return;
    auto retry = std::make_shared<boost::asio::steady_timer>(io_, *shape_.streamRetry);
    retry->async_wait([this, retry](const error_code&) { openStream(); });
  }

  boost::asio::io_context io_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_{io_.get_executor()};
  tcp::endpoint endpoint_;
  std::string host_;
  std::string cookie_;
  Shape shape_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Counts counts_;  // guarded by mutex_
  std::thread thread_;
};

}  // namespace tarn::test
