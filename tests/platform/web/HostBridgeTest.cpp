#include "platform/web/HostBridge.h"

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/ui/Views.h"

namespace tarn::web {
namespace {

// A counter screen: one button whose tap bumps a view state, so each tap makes a new snapshot.
ui::Node counter(ui::Scope& scope) {
  ui::Binding<int> count = scope.state<int>("count", 0);
  return ui::VStack(ui::Text("Taps: " + std::to_string(count.get())).id("count_text"),
                    ui::Button("Tap", [count] { count.set(count.get() + 1); }).id("tap_button"));
}

// Finds the key of the node with accessibility identifier `id` in a snapshot's tree.
std::string keyOf(const nlohmann::json& node, const std::string& id) {
  if (node.value("id", nlohmann::json()) == id) return node["key"];
  for (const nlohmann::json& child : node["children"]) {
    if (std::string key = keyOf(child, id); !key.empty()) return key;
  }
  return {};
}

class HostBridgeTest : public ::testing::Test {
 protected:
  HostBridgeTest() : host_(counter), bridge_(host_, loop_, [this](double) { return waitForDrain(); }) {
    host_.start();
    bridge_.publishTo(hub_);
  }

  // The answering thread's wait: released by the test once it has drained the loop.
  bool waitForDrain() {
    std::unique_lock lock(mutex_);
    ++drainWaits_;
    waitsChanged_.notify_all();
    return waitsChanged_.wait_for(lock, std::chrono::seconds(10), [&] { return isDrained_; });
  }
  void drainAndRelease() {
    loop_.drain();
    std::lock_guard lock(mutex_);
    isDrained_ = true;
    waitsChanged_.notify_all();
  }
  // Waits (bounded) until the answering thread has begun `count` drain waits in all.
  bool awaitDrainWaits(int count) {
    std::unique_lock lock(mutex_);
    return waitsChanged_.wait_for(lock, std::chrono::seconds(10), [&] { return drainWaits_ >= count; });
  }

  // Delivers as the server does: deliver() returns at once, without waiting for the main queue,
  // and the answer comes later. Returns a future of what the bridge answered.
  std::future<EventOutcome> deliverAsync(nlohmann::json event) {
    auto answer = std::make_shared<std::promise<EventOutcome>>();
    std::future<EventOutcome> answered = answer->get_future();
    auto delivered = std::async(std::launch::async, [&, answer] {
      bridge_.deliver(std::move(event), [answer](EventOutcome o) { answer->set_value(std::move(o)); });
    });
    EXPECT_EQ(delivered.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "deliver() blocked the server's thread";
    return answered;
  }

  // Delivers, lets the main queue run when the event needs it, and returns the answer.
  EventOutcome deliver(nlohmann::json event, bool needsDrain) {
    std::future<EventOutcome> answered = deliverAsync(std::move(event));
    if (needsDrain) {
      EXPECT_GT(loop_.pendingCount(), 0u) << "the event never reached the main queue";
      drainAndRelease();
    }
    EXPECT_EQ(answered.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the bridge never replied";
    return answered.get();
  }

  nlohmann::json tree() const { return nlohmann::json::parse(*hub_.latest().text()); }

  VirtualMainLoop loop_;
  ui::Host host_;
  SnapshotHub hub_;
  HostBridge bridge_;
  std::mutex mutex_;
  std::condition_variable waitsChanged_;
  int drainWaits_ = 0;
  bool isDrained_ = false;
};

TEST_F(HostBridgeTest, PublishesTheHostsSnapshots) {
  EXPECT_EQ(hub_.latest().version, static_cast<std::uint64_t>(host_.version()));
  const nlohmann::json snapshot = tree();
  EXPECT_EQ(snapshot["version"], host_.version());
  EXPECT_FALSE(keyOf(snapshot["root"], "tap_button").empty());
}

TEST_F(HostBridgeTest, DispatchesAnEventOnTheMainQueueAndAnswersWithTheVersionAfterIt) {
  const std::uint64_t before = hub_.latest().version;
  const std::string key = keyOf(tree()["root"], "tap_button");
  const EventOutcome outcome = deliver({{"version", before}, {"key", key}, {"action", "tap"}, {"value", nullptr}}, true);
  EXPECT_EQ(outcome.kind, EventOutcome::Kind::Applied);
  EXPECT_GT(outcome.version, before);
  EXPECT_EQ(outcome.version, hub_.latest().version);
  const nlohmann::json snapshot = tree();
  EXPECT_NE(snapshot.dump().find("Taps: 1"), std::string::npos) << snapshot.dump();
  // The stream may send only what changed: the counter's text.
  const Snapshot published = hub_.latest();
  ASSERT_TRUE(published.patch);
  EXPECT_EQ(published.base, before);
  const nlohmann::json patch = nlohmann::json::parse(*published.patch);
  ASSERT_EQ(patch["replace"].size(), 1u) << patch.dump();
  EXPECT_EQ(patch["replace"][0]["node"]["text"], "Taps: 1");
}

TEST_F(HostBridgeTest, AnswersOnlyOnceTheQueueHasDrainedAndOneDrainAnswersEveryEventWaiting) {
  const std::uint64_t before = hub_.latest().version;
  const std::string key = keyOf(tree()["root"], "tap_button");
  const nlohmann::json tap = {{"key", key}, {"action", "tap"}, {"value", nullptr}};
  std::future<EventOutcome> first = deliverAsync(tap);
  ASSERT_TRUE(awaitDrainWaits(1)) << "the bridge never waited for the queue";
  std::future<EventOutcome> second = deliverAsync(tap);
  std::future<EventOutcome> third = deliverAsync(tap);
  EXPECT_EQ(first.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "answered before the main queue ran the event";
  EXPECT_EQ(loop_.pendingCount(), 3u);

  drainAndRelease();
  for (std::future<EventOutcome>* answer : {&first, &second, &third}) {
    ASSERT_EQ(answer->wait_for(std::chrono::seconds(10)), std::future_status::ready) << "an event was never answered";
    const EventOutcome outcome = answer->get();
    EXPECT_EQ(outcome.kind, EventOutcome::Kind::Applied);
    EXPECT_GT(outcome.version, before);
    EXPECT_EQ(outcome.version, hub_.latest().version) << "answered with a version that misses a tap";
  }
  EXPECT_NE(tree().dump().find("Taps: 3"), std::string::npos);
}

TEST_F(HostBridgeTest, AnswersAStaleEventWithTheUnchangedVersion) {
  const std::uint64_t before = hub_.latest().version;
  const EventOutcome outcome = deliver({{"key", "00000000000000ff"}, {"action", "tap"}, {"value", nullptr}}, true);
  EXPECT_EQ(outcome.kind, EventOutcome::Kind::Applied);
  EXPECT_EQ(outcome.version, before);
}

TEST_F(HostBridgeTest, RejectsMalformedEventsWithoutPostingThem) {
  const std::string key = keyOf(tree()["root"], "tap_button");
  struct Case {
    nlohmann::json event;
    const char* error;
  };
  const Case cases[] = {
      {{{"action", "tap"}}, "malformed event: 'key' missing or not a string"},
      {{{"key", 7}, {"action", "tap"}}, "malformed event: 'key' missing or not a string"},
      {{{"key", key}}, "malformed event: 'action' missing or not a string"},
      {{{"key", key}, {"action", "swipeLeft"}}, "malformed event: unknown action 'swipeLeft'"},
      {{{"key", key}, {"action", "tap"}, {"value", 3}}, "malformed event: 'tap' takes no value"},
      {{{"key", key}, {"action", "setText"}, {"value", nullptr}}, "malformed event: 'setText' takes a string"},
      {{{"key", key}, {"action", "select"}, {"value", 1.5}}, "malformed event: 'select' takes a whole number"},
      {{{"key", key}, {"action", "swipe"}, {"value", "left"}}, R"(malformed event: 'swipe' takes "reveal", "full" or "close")"},
      {{{"key", key}, {"action", "setExpanded"}, {"value", "yes"}}, "malformed event: 'setExpanded' takes true or false"},
      {{{"version", "new"}, {"key", key}, {"action", "tap"}}, "malformed event: 'version' is not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event.dump());
    const EventOutcome outcome = deliver(c.event, false);
    EXPECT_EQ(outcome.kind, EventOutcome::Kind::Rejected);
    EXPECT_EQ(outcome.error, c.error);
  }
  EXPECT_EQ(loop_.pendingCount(), 0u) << "a malformed event was posted to the main queue";
}

TEST_F(HostBridgeTest, PassesTheColourSchemeToTheHostOnTheMainQueue) {
  bridge_.setColorScheme(ui::ColorScheme::Dark);
  EXPECT_EQ(host_.colorScheme(), ui::ColorScheme::Light) << "changed off the main queue";
  loop_.drain();
  EXPECT_EQ(host_.colorScheme(), ui::ColorScheme::Dark);
}

}  // namespace
}  // namespace tarn::web
