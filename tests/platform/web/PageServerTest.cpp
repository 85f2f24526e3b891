/*
 * Starts a real page server on a loopback port and talks to it over HTTP, checking statuses,
 * headers, bodies and event streams. Events and colour schemes that the server accepts end up in a
 * recording sink, which answers at once or holds the replies back, so a test can tell what got
 * through and control when answers come. In the other direction, tests publish snapshots to the
 * server's hub and read them back as a tree or a stream. Each server start makes a new token, and
 * the host, origin and cookie strings that requests use are rebuilt from it and the port.
 */
#include "platform/web/PageServer.h"

#include <algorithm>
#include <future>
#include <thread>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/HttpClient.h"

namespace tarn::web {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using test::HttpClient;
using test::HttpResponse;
using Headers = HttpClient::Headers;

// Records each event and answers it with the next version, or rejects events that carry "bad".
class RecordingSink final : public EventSink {
 public:
  // The server may call this from several threads, so the whole body runs under the lock, and the
  // version is taken from the list's size right after the push: the first event gets 101, the next
  // 102. The silent check comes first, so a silent sink holds even "bad" events, and held events
  // are not recorded in events_.
  void deliver(nlohmann::json event, Reply reply) override {
    std::lock_guard lock(mutex_);
    if (isSilent_) {
      held_.push_back(std::move(reply));  // never answered: the server must give up by itself
      return;
    }
    if (event.contains("bad")) return reply({EventOutcome::Kind::Rejected, 0, "unknown node 'x'", std::nullopt});
    events_.push_back(std::move(event));
    reply({EventOutcome::Kind::Applied, 100 + events_.size(), "", 1.25});
  }
  // Returns a copy, so the caller can inspect it while server threads go on adding events.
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
  // Versions are derived from the list's size, so clearing it also restarts them at 101.
  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }
  // There is no way back: later events are held too, even after answerHeld().
  void beSilent() {
    std::lock_guard lock(mutex_);
    isSilent_ = true;
  }
  std::size_t heldCount() const {
    std::lock_guard lock(mutex_);
    return held_.size();
  }
  /// Answers every held event, the first with version 1, the next with 2, ...
  void answerHeld() {
    // The replies are moved out under the lock and called after it is released. The mutex is not
    // recursive, so a reply that led back into this sink would otherwise deadlock.
    std::vector<Reply> held;
    {
      std::lock_guard lock(mutex_);
      held.swap(held_);
    }
    for (std::size_t i = 0; i < held.size(); ++i) held[i]({EventOutcome::Kind::Applied, i + 1, "", std::nullopt});
  }

 private:
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> events_;
  std::vector<Reply> held_;
  std::vector<ui::ColorScheme> schemes_;
  bool isSilent_ = false;
};

// Leaves the patch and its base unset, so a stream has nothing but the whole text to send.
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
  // Tests that need other options call startServer() again, which replaces this default server.
  void SetUp() override { startServer({}); }

  void startServer(PageServer::Options options) {
    // The old server goes first, so two servers never feed the sink at the same time. Strings
    // built from the earlier port or token are of no use afterwards.
    server_.reset();
    Expected<Token> token = Token::generate();
    ASSERT_TRUE(token) << token.error().message;
    token_ = token.value().text();
    Expected<std::unique_ptr<PageServer>> started = PageServer::start(options, token.value(), sink_);
    ASSERT_TRUE(started) << started.error().message;
    server_ = std::move(started).value();
    host_ = "127.0.0.1:" + std::to_string(server_->port());
    origin_ = "http://" + host_;
    // The cookie's name contains the port, so servers on different ports of the same host do not
    // overwrite each other's cookie; browsers do not separate cookies by port.
    cookie_ = "tarn-" + std::to_string(server_->port()) + "=" + token_;
  }

  HttpClient client() const { return HttpClient(server_->port()); }
  Headers pageHeaders() const { return {{"Cookie", cookie_}}; }
  // The full set of headers that a browser sends with a same-origin post. Tests of refusals leave
  // out or change one of them.
  Headers postHeaders() const {
    return {{"Cookie", cookie_}, {"Origin", origin_}, {"Sec-Fetch-Site", "same-origin"}};
  }
  // One request on a connection of its own; a failed exchange is a test failure (status 0).
  HttpResponse get(const std::string& path, const Headers& headers = {}) const {
    HttpClient connection = client();
    std::optional<HttpResponse> response = connection.get(path, headers);
    if (!response) ADD_FAILURE() << "GET " << path << ": " << connection.error();
    // A failed exchange gives a default response, so the caller's checks fail on it instead of
    // reading an empty optional.
    return response.value_or(HttpResponse{});
  }
  HttpResponse post(const std::string& path, const std::string& body, const Headers& headers) const {
    HttpClient connection = client();
    std::optional<HttpResponse> response = connection.post(path, headers, body);
    if (!response) ADD_FAILURE() << "POST " << path << ": " << connection.error();
    return response.value_or(HttpResponse{});
  }
  HttpResponse postEvent(const std::string& body, const Headers& headers) const { return post("/api/event", body, headers); }

  // Declared before the server so that it is destroyed after it: the server is given a reference
  // to this sink and may deliver until it is gone.
  RecordingSink sink_;
  std::unique_ptr<PageServer> server_;
  std::string token_, host_, origin_, cookie_;
};

TEST_F(PageServerTest, TradesTheTokenInTheAddressForAStrictCookie) {
  EXPECT_EQ(server_->address(), origin_ + "/?token=" + token_);

  // The redirect moves the browser on to "/", so the token does not stay in the address bar, and
  // the cookie carries it from then on.
  const HttpResponse first = get("/?token=" + token_);
  EXPECT_EQ(first.status, 303);
  EXPECT_EQ(first.header("Location"), "/");
  EXPECT_EQ(first.header("Set-Cookie"), cookie_ + "; Path=/; HttpOnly; SameSite=Strict");

  const HttpResponse page = get("/", pageHeaders());
  EXPECT_EQ(page.status, 200);
  EXPECT_THAT(page.header("Content-Type"), HasSubstr("text/html"));
  EXPECT_THAT(page.body, HasSubstr("/page.js"));
  EXPECT_THAT(page.header("Content-Security-Policy"), HasSubstr("frame-ancestors 'none'"));
  EXPECT_EQ(page.header("X-Frame-Options"), "DENY");

  const HttpResponse script = get("/page.js", pageHeaders());
  EXPECT_EQ(script.status, 200);
  EXPECT_THAT(script.header("Content-Type"), HasSubstr("text/javascript"));

  // With a valid token an unknown path is a plain 404; the icon request below shows that without a
  // token the answer is 403.
  EXPECT_EQ(get("/nothing-here.js", pageHeaders()).status, 404);

  // The icon browsers ask for on their own has no content, and like any page it needs the token.
  const HttpResponse icon = get("/favicon.ico", pageHeaders());
  EXPECT_EQ(icon.status, 204);
  EXPECT_TRUE(icon.body.empty());
  EXPECT_EQ(get("/favicon.ico").status, 403);
}

// The page's script is a module that imports the others by relative path ("./render.js"): every
// module it reaches is one of the program's files, served as JavaScript with the page's headers.
TEST_F(PageServerTest, ServesEveryModuleThePageImportsWithTheSafetyHeaders) {
  const HttpResponse page = get("/", pageHeaders());
  const std::string policy = page.header("Content-Security-Policy");
  // The semicolon belongs to the check: a policy that allowed a further source after 'self' would
  // not match.
  EXPECT_THAT(policy, HasSubstr("script-src 'self';"));
  const std::string entryTag = R"(<script type="module" src=")";
  const std::size_t entryAt = page.body.find(entryTag);
  ASSERT_NE(entryAt, std::string::npos) << "the page loads no module script";
  const std::size_t entryFrom = entryAt + entryTag.size();
  // Takes the text between the quotes of the src attribute as the first path. The loop below then
  // follows imports from there, using this vector as a stack.
  std::vector<std::string> pending{page.body.substr(entryFrom, page.body.find('"', entryFrom) - entryFrom)};
  std::set<std::string> reached;
  while (!pending.empty()) {
    const std::string path = pending.back();
    pending.pop_back();
    // insert() reports false for a path already fetched, so modules that share an import or import
    // each other do not keep the loop going.
    if (!reached.insert(path).second) continue;
    SCOPED_TRACE(path);
    const HttpResponse script = get(path, pageHeaders());
    ASSERT_EQ(script.status, 200);
    EXPECT_THAT(script.header("Content-Type"), HasSubstr("text/javascript"));
    EXPECT_EQ(script.header("Content-Security-Policy"), policy);
    EXPECT_EQ(script.header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(script.header("Cross-Origin-Resource-Policy"), "same-origin");
    std::istringstream lines(script.body);
    for (std::string line; std::getline(lines, line);) {
      // Imports are recognised by line, so a statement has to start its line and name its file on
      // that same line to be followed.
      if (!line.starts_with("import ")) continue;
      const std::size_t from = line.find("\"./");
      ASSERT_NE(from, std::string::npos) << "an import from outside the page's files: " << line;
      // Skips the quote and the dot but keeps the slash: "./render.js" becomes "/render.js". This
      // resolves each import against the root, whichever module it stands in.
      pending.push_back(line.substr(from + 2, line.find('"', from + 1) - from - 2));
    }
  }
  // Guards the test itself: if no import line were recognised, the loop would pass after checking
  // the entry script alone.
  EXPECT_GT(reached.size(), 1u) << "the page's script imports no module";
}

TEST_F(PageServerTest, RefusesEveryRequestThatBreaksASafetyRule) {
  // The cookie's name is the right one and its value alone is wrong, so the refusal has to come
  // from comparing the value.
  const std::string wrong = "tarn-" + std::to_string(server_->port()) + "=" + std::string(32, 'f');
  struct Case {
    const char* name;
    const char* method;
    std::string path;
    Headers headers;
  };
  // The cases keep the rest of the request valid where they can, so that one rule has to do the
  // refusing. The foreign Host with the right port shows that the name is compared too, and the
  // cross-site post has a correct Origin, so Sec-Fetch-Site must be checked separately.
  const Case cases[] = {
      {"page without token", "GET", "/", {}},
      {"tree without token", "GET", "/api/tree", {}},
      {"stream without token", "GET", "/api/stream", {}},
      {"wrong token in the address", "GET", "/?token=" + std::string(32, '0'), {}},
      {"wrong token in the cookie", "GET", "/api/tree", {{"Cookie", wrong}}},
      {"foreign Host header", "GET", "/api/tree", {{"Cookie", cookie_}, {"Host", "evil.example:" + std::to_string(server_->port())}}},
      {"foreign Host with the token", "GET", "/?token=" + token_, {{"Host", "rebound.example"}}},
      {"empty Host header", "GET", "/?token=" + token_, {{"Host", ""}}},
      {"post without token", "POST", "/api/event", {{"Origin", origin_}}},
      {"cross-origin post", "POST", "/api/event", {{"Cookie", cookie_}, {"Origin", "http://evil.example"}}},
      {"post without origin", "POST", "/api/event", {{"Cookie", cookie_}}},
      {"cross-site post", "POST", "/api/event", {{"Cookie", cookie_}, {"Origin", origin_}, {"Sec-Fetch-Site", "cross-site"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResponse result = std::string_view(c.method) == "GET"
                                    ? get(c.path, c.headers)
                                    : post(c.path, R"({"id":"row","action":"tap"})", c.headers);
    EXPECT_EQ(result.status, 403);
    // A refusal must not hand out what the request lacked, neither in its text nor as a cookie.
    EXPECT_THAT(result.body, Not(HasSubstr(token_)));
    EXPECT_FALSE(result.hasHeader("Set-Cookie"));
    EXPECT_EQ(result.header("X-Frame-Options"), "DENY") << "a refusal without the safety headers";
  }
  EXPECT_TRUE(sink_.events().empty()) << "a refused event reached the program";
}

TEST_F(PageServerTest, BoundsTheBodyAndRejectsMalformedEventsWithoutDeliveringThem) {
  // The wrapper {"pad":""} is 10 bytes, so with a limit of 65536 the padding is 65526 and the body
  // lands exactly on the limit. The "one byte too long" case adds a single x to reach 65537.
  const std::string padding(PageServer::kMaxBodyBytes - std::string(R"({"pad":""})").size(), 'x');
  const std::string largest = R"({"pad":")" + padding + R"("})";
  ASSERT_EQ(largest.size(), PageServer::kMaxBodyBytes);

  struct Case {
    const char* name;
    std::string body;
    int status;
    const char* error;
  };
  // The body with a NUL starts with a complete, valid event, so a server that treated it as a C
  // string would accept it. The last case does reach the sink, which rejects it without recording
  // it, so the list must still be empty after the loop.
  const Case cases[] = {
      {"one byte too long", R"({"pad":"x)" + padding + R"("})", 413, "the request body is longer than 64 KiB"},
      {"not JSON", "{\"id\": ", 400, "malformed event: the body is not JSON"},
      {"empty", "", 400, "malformed event: the body is not JSON"},
      {"an array", "[1,2]", 400, "malformed event: expected a JSON object"},
      {"a string", "\"tap\"", 400, "malformed event: expected a JSON object"},
      {"a NUL and more after the object", std::string(R"({"id":"a","action":"tap"})") + '\0' + "x", 400,
       "malformed event: the body is not JSON"},
      {"refused by the program", R"({"bad":true})", 400, "unknown node 'x'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResponse result = postEvent(c.body, postHeaders());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(nlohmann::json::parse(result.body, nullptr, false).value("error", ""), c.error) << result.body;
  }
  EXPECT_TRUE(sink_.events().empty()) << "a malformed event reached the program";

  // A chunked body has no length to refuse up front: past the bound its pieces are dropped, and
  // the connection stays usable for the next request.
  HttpClient connection = client();
  // 4 * 65536 / 4096 + 1 is 65 pieces of 4096 bytes, 266240 in all: well past the limit, so the
  // server has to go on discarding after it has decided to refuse.
  const std::vector<std::string> pieces(4 * PageServer::kMaxBodyBytes / 4096 + 1, std::string(4096, ' '));
  const std::optional<HttpResponse> chunked = connection.postChunked("/api/event", postHeaders(), pieces);
  ASSERT_TRUE(chunked) << connection.error();
  EXPECT_EQ(chunked->status, 413);
  EXPECT_TRUE(sink_.events().empty());
  // Sent on the same connection on purpose: leftover bytes of the chunked body would be read as
  // the start of this request and spoil it.
  const std::optional<HttpResponse> next = connection.post("/api/event", postHeaders(), R"({"id":"a","action":"tap"})");
  ASSERT_TRUE(next) << connection.error();
  EXPECT_EQ(next->status, 200) << next->body;
  ASSERT_EQ(sink_.events().size(), 1u);
  sink_.clear();

  EXPECT_EQ(postEvent(largest, postHeaders()).status, 200) << "a body of exactly 64 KiB is allowed";
}

TEST_F(PageServerTest, AnswersAnEventWithTheVersionTheProgramReached) {
  const HttpResponse result = postEvent(R"({"id":"save_button","action":"tap"})", postHeaders());
  EXPECT_EQ(result.status, 200);
  // The whole object is compared, so the answer may hold nothing besides the version. It is 101
  // because this is the sink's first event.
  EXPECT_EQ(nlohmann::json::parse(result.body, nullptr, false), (nlohmann::json{{"version", 101}}));
  // The sink reports 1.25 milliseconds, and the header writes it with three decimals.
  EXPECT_EQ(result.header("Server-Timing"), "main;dur=1.250") << "the main queue's work the sink measured";
  const std::vector<nlohmann::json> events = sink_.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (nlohmann::json{{"id", "save_button"}, {"action", "tap"}}));
}

TEST_F(PageServerTest, GivesUpOnAnEventThatIsNeverAnswered) {
  PageServer::Options options;
  // Short, because the test has to wait it out: the silent sink keeps the reply and never calls
  // it.
  options.eventReplyTimeout = std::chrono::milliseconds(20);
  startServer(options);
  sink_.beSilent();
  EXPECT_EQ(postEvent(R"({"id":"a","action":"tap"})", postHeaders()).status, 503);
}

TEST_F(PageServerTest, EventsWaitingForTheProgramHoldNoThreadFromOtherRequests) {
  sink_.beSilent();
  constexpr std::size_t kWaiting = 40;  // more than any thread pool the server could hide behind
  std::vector<std::future<HttpResponse>> waiting;
  // Each post blocks its own client thread until it is answered, so all 40 requests are open at
  // the same time.
  for (std::size_t i = 0; i < kWaiting; ++i)
    waiting.push_back(std::async(std::launch::async, [this] { return postEvent(R"({"id":"a","action":"tap"})", postHeaders()); }));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (sink_.heldCount() < kWaiting && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  // The rest proves something only if all the events are pending at this point, hence the fatal
  // check.
  ASSERT_EQ(sink_.heldCount(), kWaiting) << "the events never reached the program";

  // Published and fetched while the 40 posts still wait. If each of them held a server thread,
  // this request could get stuck behind them.
  server_->snapshots().publish(whole(7, "{}"));
  const HttpResponse tree = get("/api/tree", pageHeaders());
  EXPECT_EQ(tree.status, 200);
  EXPECT_EQ(tree.header("X-Tarn-Version"), "7");

  sink_.answerHeld();
  std::vector<std::uint64_t> versions;
  for (std::future<HttpResponse>& answer : waiting) {
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "an event was never answered";
    const HttpResponse response = answer.get();
    EXPECT_EQ(response.status, 200);
    // The fallback 0 matches none of the expected versions, which start at 1, so an answer without
    // a version fails the check below.
    versions.push_back(nlohmann::json::parse(response.body, nullptr, false).value("version", std::uint64_t{0}));
  }
  // Events reach the sink in no fixed order, so the versions are sorted before comparing. They
  // must then be exactly 1 to 40: a reply sent twice or to the wrong request would show up as a
  // duplicate and a gap.
  std::sort(versions.begin(), versions.end());
  for (std::size_t i = 0; i < kWaiting; ++i) EXPECT_EQ(versions[i], i + 1) << "an answer went to the wrong request";
}

TEST_F(PageServerTest, PassesTheColourSchemeOnAndRejectsOthers) {
  struct Case {
    const char* body;
    int status;
  };
  // "dark" as a bare string is valid JSON but not an object, so it is refused like the empty body.
  const Case cases[] = {{R"({"scheme":"dark"})", 204}, {R"({"scheme":"light"})", 204},
                        {R"({"scheme":"sepia"})", 400}, {R"("dark")", 400}, {"", 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(post("/api/scheme", c.body, postHeaders()).status, c.status);
  }
  // Exactly the two accepted schemes, in the order they were posted; the three refused bodies left
  // no trace.
  EXPECT_EQ(sink_.schemes(), (std::vector{ui::ColorScheme::Dark, ui::ColorScheme::Light}));

  const HttpResponse foreign = post("/api/scheme", R"({"scheme":"dark"})", {{"Cookie", cookie_}, {"Origin", "http://evil.example"}});
  EXPECT_EQ(foreign.status, 403);
  EXPECT_EQ(sink_.schemes().size(), 2u);
}

TEST_F(PageServerTest, ServesTheLatestTree) {
  server_->snapshots().publish(whole(4, R"({"root":{"kind":"Text"}})"));
  const HttpResponse tree = get("/api/tree", pageHeaders());
  EXPECT_EQ(tree.status, 200);
  EXPECT_EQ(tree.header("X-Tarn-Version"), "4");
  // The text comes back byte for byte as published.
  EXPECT_EQ(tree.body, R"({"root":{"kind":"Text"}})");
}

TEST_F(PageServerTest, StreamsTheLatestSnapshotThenEachNewOne) {
  server_->snapshots().publish(whole(1, "{\"v\":1}"));
  HttpClient connection = client();
  // The callback gets all the text received so far and returns true to keep reading. It may run
  // several times while version 1 is the latest one seen, so the version check makes sure the
  // second snapshot is published once.
  const std::optional<HttpResponse> result = connection.stream("/api/stream", pageHeaders(), [&](const std::string& received) {
    // Once the first snapshot is in, publish two lines' worth of a second one.
    if (received.find("id: 1\n") != std::string::npos && server_->snapshots().latest().version == 1)
      server_->snapshots().publish(whole(2, "{\"v\":\n2}"));
    // Seeing the id is not enough to stop: the blank line that ends the event has to be in as
    // well, or the body compared below could be cut short.
    return received.find("id: 2\n") == std::string::npos ||
           received.find("\n\n", received.find("id: 2\n")) == std::string::npos;
  });
  ASSERT_TRUE(result) << connection.error();
  EXPECT_FALSE(result->isEnded) << "the stream ended before the second snapshot";
  EXPECT_EQ(result->header("Content-Type"), "text/event-stream");
  EXPECT_EQ(result->header("X-Frame-Options"), "DENY");
  // In an event stream a line break ends a field, so the snapshot's two lines must go out as two
  // data fields, which the browser joins again with a line break.
  EXPECT_EQ(result->body,
            "retry: 1000\n\n"
            "event: snapshot\nid: 1\ndata: {\"v\":1}\n\n"
            "event: snapshot\nid: 2\ndata: {\"v\":\ndata: 2}\n\n");
}

TEST_F(PageServerTest, StreamsPatchesToAReaderThatHasTheirBase) {
  server_->snapshots().publish(whole(1, "{\"v\":1}"));
  // Counts what has been published, so that each snapshot goes out once, and only after the reader
  // has received the one before it.
  int step = 0;
  HttpClient connection = client();
  const std::optional<HttpResponse> result = connection.stream("/api/stream", pageHeaders(), [&](const std::string& received) {
    const auto has = [&](const char* text) { return received.find(text) != std::string::npos; };
    if (step == 0 && has("id: 1\n")) {
      step = 1;
      Snapshot two = whole(2, "{\"v\":2}");
      two.patch = std::make_shared<const std::string>("{\"p\":2}");
      // The reader has version 1, which is this patch's base, so it can be sent the patch alone.
      two.base = 1;
      server_->snapshots().publish(two);
    } else if (step == 1 && has("id: 2\n")) {
      step = 2;
      // Applied to version 2, a patch made against 3 would give a wrong tree, so the server has to
      // fall back to the whole snapshot.
      Snapshot four = whole(4, "{\"v\":4}");  // the reader has 2, not the patch's base 3
      four.patch = std::make_shared<const std::string>("{\"p\":4}");
      four.base = 3;
      server_->snapshots().publish(four);
    }
    return !(step == 2 && has("id: 4\n") && received.find("\n\n", received.find("id: 4\n")) != std::string::npos);
  });
  ASSERT_TRUE(result) << connection.error();
  EXPECT_FALSE(result->isEnded);
  EXPECT_EQ(result->body,
            "retry: 1000\n\n"
            "event: snapshot\nid: 1\ndata: {\"v\":1}\n\n"
            "event: patch\nid: 2\ndata: {\"p\":2}\n\n"
            "event: snapshot\nid: 4\ndata: {\"v\":4}\n\n");
}

// A stream on a thread of its own, reading until the server ends it or it has seen `until`.
// `opened` is set once the first snapshot is in.
std::future<HttpResponse> openStream(int port, Headers headers, std::string until, std::promise<void>& opened) {
  // Headers and `until` are moved into the task, which outlives this call. `opened` is held by
  // reference, so the caller must keep the promise alive until it has been set.
  return std::async(std::launch::async, [port, headers = std::move(headers), until = std::move(until), &opened] {
    HttpClient connection(port, std::chrono::seconds(10));
    bool isOpen = false;
    std::optional<HttpResponse> response = connection.stream("/api/stream", headers, [&](const std::string& received) {
      // The flag keeps the promise from being set twice, which would throw, as `received` still
      // contains the first snapshot on later calls.
      if (!isOpen && received.find("event: snapshot") != std::string::npos) {
        isOpen = true;
        opened.set_value();
      }
      return received.find(until) == std::string::npos;
    });
    // If the stream fails before any snapshot, the waiting test is released anyway and finds the
    // problem in the response.
    if (!isOpen) opened.set_value();
    return response.value_or(HttpResponse{});
  });
}

TEST_F(PageServerTest, KeepsTheNewestStreamsAndTellsTheOldestItWasReplaced) {
  PageServer::Options options;
  options.maxStreams = 2;
  startServer(options);
  server_->snapshots().publish(whole(1, "{}"));

  std::promise<void> opened[3];
  std::vector<std::future<HttpResponse>> streams;
  for (std::promise<void>& open : opened) {
    streams.push_back(openStream(server_->port(), pageHeaders(), "id: 2\n", open));
    // Waiting for each stream before opening the next fixes their ages: streams[0] is the oldest,
    // and with a limit of 2 the third one must push it out.
    ASSERT_EQ(open.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready) << "a stream never opened";
  }
  ASSERT_EQ(streams[0].wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the oldest stream was kept";
  const HttpResponse oldest = streams[0].get();
  EXPECT_TRUE(oldest.isEnded);
  // The blank lines on both sides show that the notice is a complete event of its own and not
  // mixed into another.
  EXPECT_THAT(oldest.body, HasSubstr("\n\nevent: replaced\ndata: {}\n\n"));

  // Published after the replacement, so only surviving streams can see id 2. They stop reading by
  // themselves at that point, which is why isEnded must be false for them.
  server_->snapshots().publish(whole(2, "{}"));
  for (std::size_t i = 1; i < streams.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(streams[i].wait_for(std::chrono::seconds(10)), std::future_status::ready) << "a newer stream missed the update";
    const HttpResponse newer = streams[i].get();
    EXPECT_FALSE(newer.isEnded);
    EXPECT_THAT(newer.body, Not(HasSubstr("replaced")));
  }
}

TEST_F(PageServerTest, ClosesAConnectionWithoutACompleteRequestHeadInTime) {
  PageServer::Options options;
  // Long enough that the well-formed request below is never late, however busy the machine.
  options.headTimeout = std::chrono::seconds(1);
  startServer(options);

  HttpClient silent(server_->port(), std::chrono::seconds(10));
  HttpClient partial(server_->port(), std::chrono::seconds(10));
  ASSERT_TRUE(silent.sendRaw("")) << silent.error();
  // The blank line that would end the head is missing, so the server keeps waiting for the rest
  // until its time runs out.
  ASSERT_TRUE(partial.sendRaw("GET /api/tree HTTP/1.1\r\nHost: " + host_ + "\r\n")) << partial.error();
  // After an answer, an idle kept-alive connection has the same time for its next head.
  HttpClient kept(server_->port(), std::chrono::seconds(10));
  const std::optional<HttpResponse> tree = kept.get("/api/tree", pageHeaders());
  ASSERT_TRUE(tree) << kept.error();
  EXPECT_EQ(tree->status, 200);

  EXPECT_TRUE(silent.isClosedByServer()) << "a connection that sent nothing was kept";
  EXPECT_TRUE(partial.isClosedByServer()) << "a connection with half a head was kept";
  EXPECT_TRUE(kept.isClosedByServer()) << "an idle kept-alive connection was kept";
  // Closing the three connections must not have affected the server, which still answers a new
  // one.
  EXPECT_EQ(get("/api/tree", pageHeaders()).status, 200);
}

TEST_F(PageServerTest, StopEndsOpenStreams) {
  std::promise<void> opened;
  // The stream never contains this text, so the reader cannot stop by itself and the end has to
  // come from the server.
  std::future<HttpResponse> stream = openStream(server_->port(), pageHeaders(), "never sent", opened);
  ASSERT_EQ(opened.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the stream never started";
  server_->stop();
  ASSERT_EQ(stream.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "stop() left the stream open";
  EXPECT_TRUE(stream.get().isEnded);
  server_->stop();  // a second stop does nothing
}

TEST_F(PageServerTest, FailsClearlyWhenThePortIsTaken) {
  // Asks for the port that the fixture's running server already holds, so listening must fail and
  // come back as an error value.
  Expected<std::unique_ptr<PageServer>> second =
      PageServer::start(withPort(server_->port()), Token::generate().value(), sink_);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message, "cannot listen on 127.0.0.1:" + std::to_string(server_->port()) +
                                " (is another program using that port?)");

  // 70000 does not fit in a 16-bit port number. It has to be refused by name, since cutting it to
  // 16 bits would listen on 4464 instead.
  Expected<std::unique_ptr<PageServer>> outOfRange = PageServer::start(withPort(70000), Token::generate().value(), sink_);
  ASSERT_FALSE(outOfRange);
  EXPECT_EQ(outOfRange.error().message, "port 70000 is out of range (0 to 65535)");
}

}  // namespace
}  // namespace tarn::web
