// The page server under a flood: 200 streams, 500 idle connections and 60 clients that send their
// request head a byte at a time, all at once, while one page asks for its tree and sends events.
// The bounds are generous: they catch a page that is starved, not one that is slow (the latencies
// are measured by bench/PageServerLoadBench.cpp).
#include <sys/resource.h>

#include <mutex>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/web/PageServer.h"
#include "support/HttpClient.h"
#include "support/ServerLoad.h"

namespace tarn::web {
namespace {

using test::HttpClient;
using test::HttpResponse;
using test::ServerLoad;

// Answers every event at once with the next version.
class CountingSink final : public EventSink {
 public:
  void deliver(nlohmann::json event, Reply reply) override {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    reply({EventOutcome::Kind::Applied, events_.size(), "", std::nullopt});
  }
  void setColorScheme(ui::ColorScheme) override {}
  std::vector<nlohmann::json> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> events_;
};

// The flood and the server each hold a descriptor per connection.
bool raiseDescriptorLimit(rlim_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= wanted) return true;
  limit.rlim_cur = std::min(wanted, limit.rlim_max);
  return setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= wanted;
}

TEST(PageServerLoad, AnswersItsPageAndKeepsItsRulesWhileFlooded) {
  if (!raiseDescriptorLimit(4096)) GTEST_SKIP() << "the flood needs 4096 file descriptors and the hard limit is lower";

  CountingSink sink;
  PageServer::Options options;
  Expected<Token> token = Token::generate();
  ASSERT_TRUE(token) << token.error().message;
  const std::string secret = token.value().text();
  Expected<std::unique_ptr<PageServer>> started = PageServer::start(options, token.value(), sink);
  ASSERT_TRUE(started) << started.error().message;
  PageServer& server = *started.value();
  Snapshot first;
  first.version = 1;
  first.json = std::make_shared<const std::string>(R"({"version":1,"root":{"key":"r","kind":"Text","text":"Tree"}})");
  server.snapshots().publish(first);

  const int port = server.port();
  const std::string host = "127.0.0.1:" + std::to_string(port);
  const std::string cookie = "tarn-" + std::to_string(port) + "=" + secret;
  const HttpClient::Headers page = {{"Cookie", cookie}};
  const HttpClient::Headers post = {{"Cookie", cookie}, {"Origin", "http://" + host}, {"Sec-Fetch-Site", "same-origin"}};

  ServerLoad::Shape shape;
  shape.slowByteEvery = std::chrono::milliseconds(100);
  shape.streamRetry = std::nullopt;  // old streams stay closed, so the bound shows in what is left
  ServerLoad load(port, cookie, shape);
  ASSERT_TRUE(load.waitUntil([](const ServerLoad::Counts& c) { return c.idleOpen + c.idleClosed >= 500 && c.streamsEstablished >= 200; },
                             std::chrono::seconds(30)))
      << "the flood never got its connections open";

  // The page: each request on a connection of its own, as a busy browser opens them, and within
  // a bound far above any real answer.
  constexpr int kRounds = 30;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    HttpClient tree(port, std::chrono::seconds(5));
    const std::optional<HttpResponse> answer = tree.get("/api/tree", page);
    ASSERT_TRUE(answer) << "the page's tree went unanswered: " << tree.error();
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->header("X-Tarn-Version"), "1");

    HttpClient event(port, std::chrono::seconds(5));
    const std::optional<HttpResponse> applied = event.post("/api/event", post, R"({"key":"r","action":"tap","value":null})");
    ASSERT_TRUE(applied) << "the page's event went unanswered: " << event.error();
    EXPECT_EQ(applied->status, 200) << applied->body;
  }
  EXPECT_EQ(sink.events().size(), static_cast<std::size_t>(kRounds));

  // The rules hold under the flood.
  struct Case {
    const char* name;
    const char* method;
    HttpClient::Headers headers;
  };
  const Case refused[] = {
      {"no token", "GET", {}},
      {"a foreign Host", "GET", {{"Cookie", cookie}, {"Host", "attacker.example:" + std::to_string(port)}}},
      {"a cross-origin POST", "POST", {{"Cookie", cookie}, {"Origin", "http://attacker.example"}}},
      {"a POST without Origin", "POST", {{"Cookie", cookie}}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    HttpClient connection(port, std::chrono::seconds(5));
    const std::optional<HttpResponse> answer =
        std::string_view(c.method) == "GET" ? connection.get("/api/tree", c.headers)
                                            : connection.post("/api/event", c.headers, R"({"key":"r","action":"tap"})");
    ASSERT_TRUE(answer) << connection.error();
    EXPECT_EQ(answer->status, 403);
    EXPECT_THAT(answer->body, ::testing::Not(::testing::HasSubstr(secret)));
  }
  EXPECT_EQ(sink.events().size(), static_cast<std::size_t>(kRounds)) << "a refused event reached the program";

  // Every idle and slow connection got the door, and only the newest streams are left open.
  const std::size_t kept = options.maxStreams;
  EXPECT_TRUE(load.waitUntil(
      [&](const ServerLoad::Counts& c) {
        return c.idleClosed >= 500 && c.slowClosed >= 60 && c.streamsReplaced >= 200 - static_cast<int>(kept) &&
               c.streamsOpen == static_cast<int>(kept);
      },
      std::chrono::seconds(30)))
      << "idle closed " << load.counts().idleClosed << ", slow closed " << load.counts().slowClosed
      << ", streams replaced " << load.counts().streamsReplaced << ", streams open " << load.counts().streamsOpen;
}

}  // namespace
}  // namespace tarn::web
