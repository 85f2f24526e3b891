#include "platform/web/PageServer.h"

#include <future>
#include <mutex>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

namespace tarn::web {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Records each event and answers it with the next version, or rejects events that carry "bad".
class RecordingSink final : public EventSink {
 public:
  void deliver(nlohmann::json event, Reply reply) override {
    std::lock_guard lock(mutex_);
    if (isSilent_) {
      held_.push_back(std::move(reply));  // never answered: the server must give up by itself
      return;
    }
    if (event.contains("bad")) return reply({EventOutcome::Kind::Rejected, 0, "unknown node 'x'"});
    events_.push_back(std::move(event));
    reply({EventOutcome::Kind::Applied, 100 + events_.size(), ""});
  }
  std::vector<nlohmann::json> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  void setColorScheme(ui::ColorScheme scheme) override {
    std::lock_guard lock(mutex_);
    schemes_.push_back(scheme);
  }
  std::vector<ui::ColorScheme> schemes() const {
    std::lock_guard lock(mutex_);
    return schemes_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }
  void beSilent() {
    std::lock_guard lock(mutex_);
    isSilent_ = true;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> events_;
  std::vector<Reply> held_;
  std::vector<ui::ColorScheme> schemes_;
  bool isSilent_ = false;
};

Snapshot whole(std::uint64_t version, std::string text) {
  Snapshot snapshot;
  snapshot.version = version;
  snapshot.json = std::make_shared<const std::string>(std::move(text));
  return snapshot;
}

PageServer::Options withPort(int port) {
  PageServer::Options options;
  options.port = port;
  return options;
}

class PageServerTest : public ::testing::Test {
 protected:
  void SetUp() override { startServer({}); }

  void startServer(PageServer::Options options) {
    server_.reset();
    Expected<Token> token = Token::generate();
    ASSERT_TRUE(token) << token.error().message;
    token_ = token.value().text();
    Expected<std::unique_ptr<PageServer>> started = PageServer::start(options, token.value(), sink_);
    ASSERT_TRUE(started) << started.error().message;
    server_ = std::move(started).value();
    host_ = "127.0.0.1:" + std::to_string(server_->port());
    origin_ = "http://" + host_;
    cookie_ = "tarn-" + std::to_string(server_->port()) + "=" + token_;
  }

  httplib::Client client() const {
    httplib::Client client("127.0.0.1", server_->port());
    client.set_connection_timeout(std::chrono::seconds(5));
    client.set_read_timeout(std::chrono::seconds(5));
    client.set_write_timeout(std::chrono::seconds(5));
    return client;
  }
  httplib::Headers pageHeaders() const { return {{"Cookie", cookie_}}; }
  httplib::Headers postHeaders() const {
    return {{"Cookie", cookie_}, {"Origin", origin_}, {"Sec-Fetch-Site", "same-origin"}};
  }
  httplib::Result postEvent(const std::string& body, const httplib::Headers& headers) const {
    return client().Post("/api/event", headers, body, "application/json");
  }

  RecordingSink sink_;
  std::unique_ptr<PageServer> server_;
  std::string token_, host_, origin_, cookie_;
};

TEST_F(PageServerTest, TradesTheTokenInTheAddressForAStrictCookie) {
  EXPECT_EQ(server_->address(), origin_ + "/?token=" + token_);

  httplib::Result first = client().Get("/?token=" + token_);
  ASSERT_TRUE(first) << httplib::to_string(first.error());
  EXPECT_EQ(first->status, 303);
  EXPECT_EQ(first->get_header_value("Location"), "/");
  EXPECT_EQ(first->get_header_value("Set-Cookie"), cookie_ + "; Path=/; HttpOnly; SameSite=Strict");

  httplib::Result page = client().Get("/", pageHeaders());
  ASSERT_TRUE(page) << httplib::to_string(page.error());
  EXPECT_EQ(page->status, 200);
  EXPECT_THAT(page->get_header_value("Content-Type"), HasSubstr("text/html"));
  EXPECT_THAT(page->body, HasSubstr("/page.js"));
  EXPECT_THAT(page->get_header_value("Content-Security-Policy"), HasSubstr("frame-ancestors 'none'"));
  EXPECT_EQ(page->get_header_value("X-Frame-Options"), "DENY");

  httplib::Result script = client().Get("/page.js", pageHeaders());
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  EXPECT_THAT(script->get_header_value("Content-Type"), HasSubstr("text/javascript"));

  httplib::Result missing = client().Get("/nothing-here.js", pageHeaders());
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);

  // The icon browsers ask for on their own has no content, and like any page it needs the token.
  httplib::Result icon = client().Get("/favicon.ico", pageHeaders());
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->status, 204);
  EXPECT_TRUE(icon->body.empty());
  httplib::Result strangerIcon = client().Get("/favicon.ico");
  ASSERT_TRUE(strangerIcon);
  EXPECT_EQ(strangerIcon->status, 403);
}

TEST_F(PageServerTest, RefusesEveryRequestThatBreaksASafetyRule) {
  const std::string wrong = "tarn-" + std::to_string(server_->port()) + "=" + std::string(32, 'f');
  struct Case {
    const char* name;
    const char* method;
    std::string path;
    httplib::Headers headers;
  };
  const Case cases[] = {
      {"page without token", "GET", "/", {}},
      {"tree without token", "GET", "/api/tree", {}},
      {"stream without token", "GET", "/api/stream", {}},
      {"wrong token in the address", "GET", "/?token=" + std::string(32, '0'), {}},
      {"wrong token in the cookie", "GET", "/api/tree", {{"Cookie", wrong}}},
      {"foreign Host header", "GET", "/api/tree", {{"Cookie", cookie_}, {"Host", "evil.example:" + std::to_string(server_->port())}}},
      {"foreign Host with the token", "GET", "/?token=" + token_, {{"Host", "rebound.example"}}},
      {"post without token", "POST", "/api/event", {{"Origin", origin_}}},
      {"cross-origin post", "POST", "/api/event", {{"Cookie", cookie_}, {"Origin", "http://evil.example"}}},
      {"post without origin", "POST", "/api/event", {{"Cookie", cookie_}}},
      {"cross-site post", "POST", "/api/event", {{"Cookie", cookie_}, {"Origin", origin_}, {"Sec-Fetch-Site", "cross-site"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    httplib::Result result = std::string_view(c.method) == "GET"
                                 ? client().Get(c.path, c.headers)
                                 : client().Post(c.path, c.headers, R"({"id":"row","action":"tap"})", "application/json");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 403);
    EXPECT_THAT(result->body, Not(HasSubstr(token_)));
    EXPECT_FALSE(result->has_header("Set-Cookie"));
  }
  EXPECT_TRUE(sink_.events().empty()) << "a refused event reached the program";
}

TEST_F(PageServerTest, BoundsTheBodyAndRejectsMalformedEventsWithoutDeliveringThem) {
  const std::string padding(PageServer::kMaxBodyBytes - std::string(R"({"pad":""})").size(), 'x');
  const std::string largest = R"({"pad":")" + padding + R"("})";
  ASSERT_EQ(largest.size(), PageServer::kMaxBodyBytes);

  struct Case {
    const char* name;
    std::string body;
    int status;
    const char* error;
  };
  const Case cases[] = {
      {"one byte too long", R"({"pad":"x)" + padding + R"("})", 413, "the request body is longer than 64 KiB"},
      {"not JSON", "{\"id\": ", 400, "malformed event: the body is not JSON"},
      {"empty", "", 400, "malformed event: the body is not JSON"},
      {"an array", "[1,2]", 400, "malformed event: expected a JSON object"},
      {"a string", "\"tap\"", 400, "malformed event: expected a JSON object"},
      {"refused by the program", R"({"bad":true})", 400, "unknown node 'x'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    httplib::Result result = postEvent(c.body, postHeaders());
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(nlohmann::json::parse(result->body, nullptr, false).value("error", ""), c.error) << result->body;
  }
  EXPECT_TRUE(sink_.events().empty()) << "a malformed event reached the program";

  // A chunked body has no length to refuse up front: past the bound its pieces are dropped, and
  // the connection stays usable for the next request.
  std::size_t sent = 0;
  httplib::Client connection = client();
  connection.set_keep_alive(true);
  httplib::Result chunked = connection.Post(
      "/api/event", postHeaders(),
      [&](std::size_t, httplib::DataSink& sink) {
        const std::string piece(4096, ' ');
        if (sent > 4 * PageServer::kMaxBodyBytes) {
          sink.done();
          return true;
        }
        sent += piece.size();
        return sink.write(piece.data(), piece.size());
      },
      "application/json");
  ASSERT_TRUE(chunked) << httplib::to_string(chunked.error());
  EXPECT_EQ(chunked->status, 413);
  EXPECT_TRUE(sink_.events().empty());
  httplib::Result next = connection.Post("/api/event", postHeaders(), R"({"id":"a","action":"tap"})", "application/json");
  ASSERT_TRUE(next) << httplib::to_string(next.error());
  EXPECT_EQ(next->status, 200) << next->body;
  ASSERT_EQ(sink_.events().size(), 1u);
  sink_.clear();

  httplib::Result accepted = postEvent(largest, postHeaders());
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->status, 200) << "a body of exactly 64 KiB is allowed";
}

TEST_F(PageServerTest, AnswersAnEventWithTheVersionTheProgramReached) {
  httplib::Result result = postEvent(R"({"id":"save_button","action":"tap"})", postHeaders());
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(nlohmann::json::parse(result->body), (nlohmann::json{{"version", 101}}));
  const std::vector<nlohmann::json> events = sink_.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (nlohmann::json{{"id", "save_button"}, {"action", "tap"}}));
}

TEST_F(PageServerTest, GivesUpOnAnEventThatIsNeverAnswered) {
  PageServer::Options options;
  options.eventReplyTimeout = std::chrono::milliseconds(20);
  startServer(options);
  sink_.beSilent();
  httplib::Result result = postEvent(R"({"id":"a","action":"tap"})", postHeaders());
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, 503);
}

TEST_F(PageServerTest, PassesTheColourSchemeOnAndRejectsOthers) {
  struct Case {
    const char* body;
    int status;
  };
  const Case cases[] = {{R"({"scheme":"dark"})", 204}, {R"({"scheme":"light"})", 204},
                        {R"({"scheme":"sepia"})", 400}, {R"("dark")", 400}, {"", 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    httplib::Result result = client().Post("/api/scheme", postHeaders(), c.body, "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
  }
  EXPECT_EQ(sink_.schemes(), (std::vector{ui::ColorScheme::Dark, ui::ColorScheme::Light}));

  httplib::Result foreign = client().Post("/api/scheme", {{"Cookie", cookie_}, {"Origin", "http://evil.example"}},
                                          R"({"scheme":"dark"})", "application/json");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  EXPECT_EQ(sink_.schemes().size(), 2u);
}

TEST_F(PageServerTest, ServesTheLatestTree) {
  server_->snapshots().publish(whole(4, R"({"root":{"kind":"Text"}})"));
  httplib::Result tree = client().Get("/api/tree", pageHeaders());
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->status, 200);
  EXPECT_EQ(tree->get_header_value("X-Tarn-Version"), "4");
  EXPECT_EQ(tree->body, R"({"root":{"kind":"Text"}})");
}

TEST_F(PageServerTest, StreamsTheLatestSnapshotThenEachNewOne) {
  server_->snapshots().publish(whole(1, "{\"v\":1}"));
  std::string received;
  httplib::Result result = client().Get(
      "/api/stream", pageHeaders(), [&](const char* data, std::size_t length) {
        received.append(data, length);
        // Once the first snapshot is in, publish two lines' worth of a second one.
        if (received.find("id: 1\n") != std::string::npos && server_->snapshots().latest().version == 1)
          server_->snapshots().publish(whole(2, "{\"v\":\n2}"));
        return received.find("id: 2\n") == std::string::npos ||
               received.find("\n\n", received.find("id: 2\n")) == std::string::npos;
      });
  EXPECT_EQ(result.error(), httplib::Error::Canceled) << "the stream ended before the second snapshot";
  EXPECT_EQ(received,
            "retry: 1000\n\n"
            "event: snapshot\nid: 1\ndata: {\"v\":1}\n\n"
            "event: snapshot\nid: 2\ndata: {\"v\":\ndata: 2}\n\n");
}

TEST_F(PageServerTest, StreamsPatchesToAReaderThatHasTheirBase) {
  server_->snapshots().publish(whole(1, "{\"v\":1}"));
  std::string received;
  int step = 0;
  httplib::Result result = client().Get(
      "/api/stream", pageHeaders(), [&](const char* data, std::size_t length) {
        received.append(data, length);
        const auto has = [&](const char* text) { return received.find(text) != std::string::npos; };
        if (step == 0 && has("id: 1\n")) {
          step = 1;
          Snapshot two = whole(2, "{\"v\":2}");
          two.patch = std::make_shared<const std::string>("{\"p\":2}");
          two.base = 1;
          server_->snapshots().publish(two);
        } else if (step == 1 && has("id: 2\n")) {
          step = 2;
          Snapshot four = whole(4, "{\"v\":4}");  // the reader has 2, not the patch's base 3
          four.patch = std::make_shared<const std::string>("{\"p\":4}");
          four.base = 3;
          server_->snapshots().publish(four);
        }
        return !(step == 2 && has("id: 4\n") && received.find("\n\n", received.find("id: 4\n")) != std::string::npos);
      });
  EXPECT_EQ(result.error(), httplib::Error::Canceled);
  EXPECT_EQ(received,
            "retry: 1000\n\n"
            "event: snapshot\nid: 1\ndata: {\"v\":1}\n\n"
            "event: patch\nid: 2\ndata: {\"p\":2}\n\n"
            "event: snapshot\nid: 4\ndata: {\"v\":4}\n\n");
}

TEST_F(PageServerTest, StopEndsOpenStreams) {
  std::promise<void> streaming;
  auto done = std::async(std::launch::async, [&, client = client()]() mutable {
    bool isFirst = true;
    return client.Get("/api/stream", pageHeaders(), [&](const char*, std::size_t) {
      if (std::exchange(isFirst, false)) streaming.set_value();
      return true;
    });
  });
  ASSERT_EQ(streaming.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the stream never started";
  server_->stop();
  ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "stop() left the stream open";
  server_->stop();  // a second stop does nothing
}

TEST_F(PageServerTest, FailsClearlyWhenThePortIsTaken) {
  Expected<std::unique_ptr<PageServer>> second =
      PageServer::start(withPort(server_->port()), Token::generate().value(), sink_);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message, "cannot listen on 127.0.0.1:" + std::to_string(server_->port()) +
                                " (is another program using that port?)");

  Expected<std::unique_ptr<PageServer>> outOfRange = PageServer::start(withPort(70000), Token::generate().value(), sink_);
  ASSERT_FALSE(outOfRange);
  EXPECT_EQ(outOfRange.error().message, "port 70000 is out of range (0 to 65535)");
}

}  // namespace
}  // namespace tarn::web
