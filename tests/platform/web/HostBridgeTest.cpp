/*
 * Drives a bridge between a UI host and a snapshot hub, using a main loop that the tests run by
 * hand. Events go in on another thread, wait as jobs on that loop until drain() runs them, and
 * come back as an outcome carrying a version, which is then compared with what the hub published.
 * Because nothing on the loop moves before drain(), a test can check the state both before and
 * after the main queue's turn. Malformed events are the exception: they must be answered without a
 * job being posted.
 */
#include "platform/web/HostBridge.h"

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/ui/Views.h"

namespace tarn::web {
namespace {

// A counter screen: one button whose tap bumps a view state, so each tap makes a new snapshot.
ui::Node counter(ui::Scope& scope) {
  // The button's closure takes its own copy of the binding, because this local is gone by the time
  // a tap runs.
  ui::Binding<int> count = scope.state<int>("count", 0);
  return ui::VStack(ui::Text("Taps: " + std::to_string(count.get())).id("count_text"),
                    ui::Button("Tap", [count] { count.set(count.get() + 1); }).id("tap_button"));
}

// Finds the key of the node with accessibility identifier `id` in a snapshot's tree.
std::string keyOf(const nlohmann::json& node, const std::string& id) {
  // The null default lets nodes without an identifier compare unequal to any string and be passed
  // over.
  if (node.value("id", nlohmann::json()) == id) return node["key"];
  // The node is const, so operator[] cannot add a missing member: each node visited has to carry
  // "children", even a leaf.
  for (const nlohmann::json& child : node["children"]) {
    // The search is depth first and the first match wins. An empty string means "not in this
    // subtree", so a real key must never be empty.
    if (std::string key = keyOf(child, id); !key.empty()) return key;
  }
  return {};
}

class HostBridgeTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the loop and the host exist before the bridge that
  // refers to them, and they outlive it. The host is started before the bridge is connected to the
  // hub, and the tests then expect a first snapshot without draining the loop.
  HostBridgeTest() : host_(counter), bridge_(host_, loop_) {
    host_.start();
    bridge_.publishTo(hub_);
  }

  // Delivers as the server does, from a thread of its own: deliver() returns at once, without
  // waiting for the main queue, and the answer comes later. `answered` runs with the answer.
  void deliverAsync(nlohmann::json event, std::function<void(EventOutcome)> answered) {
    // Capturing by reference works because the future from std::async joins its thread when it is
    // destroyed, at the end of this function. So a deliver() that blocks is reported after ten
    // seconds, but the function still waits for it to return.
    auto delivered = std::async(std::launch::async, [&] { bridge_.deliver(std::move(event), std::move(answered)); });
    EXPECT_EQ(delivered.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "deliver() blocked the server's thread";
  }

  // Delivers, lets the main queue run when the event needs it, and returns the answer.
  EventOutcome deliver(nlohmann::json event, bool needsQueue) {
    std::optional<EventOutcome> outcome;
    deliverAsync(std::move(event), [&outcome](EventOutcome o) { outcome = std::move(o); });
    // Without needsQueue nothing is drained, so the answer must already have come from inside
    // deliver(), whose thread has finished by now.
    if (needsQueue) {
      EXPECT_FALSE(outcome) << "answered before the main queue ran the event";
      EXPECT_GT(loop_.pendingCount(), 0u) << "the event never reached the main queue";
      loop_.drain();
    }
    EXPECT_TRUE(outcome) << "the bridge never replied";
    // An unanswered event yields a default outcome, so the caller's checks can go on after the
    // failure reported above.
    return outcome.value_or(EventOutcome{});
  }

  nlohmann::json tree() const { return nlohmann::json::parse(*hub_.latest().text()); }

  VirtualMainLoop loop_;
  ui::Host host_;
  SnapshotHub hub_;
  HostBridge bridge_;
};

TEST_F(HostBridgeTest, PublishesTheHostsSnapshots) {
  EXPECT_EQ(hub_.latest().version, static_cast<std::uint64_t>(host_.version()));
  const nlohmann::json snapshot = tree();
  EXPECT_EQ(snapshot["version"], host_.version());
  EXPECT_FALSE(keyOf(snapshot["root"], "tap_button").empty());
}

TEST_F(HostBridgeTest, DispatchesAnEventOnTheMainQueueAndAnswersWithTheVersionAfterIt) {
  // Read before the tap, since the hub's latest version moves on once the loop is drained.
  const std::uint64_t before = hub_.latest().version;
  const std::string key = keyOf(tree()["root"], "tap_button");
  const EventOutcome outcome = deliver({{"version", before}, {"key", key}, {"action", "tap"}, {"value", nullptr}}, true);
  EXPECT_EQ(outcome.kind, EventOutcome::Kind::Applied);
  EXPECT_GT(outcome.version, before);
  EXPECT_EQ(outcome.version, hub_.latest().version);
  EXPECT_TRUE(outcome.mainQueueMs) << "the answer names the job's work";
  const nlohmann::json snapshot = tree();
  EXPECT_NE(snapshot.dump().find("Taps: 1"), std::string::npos) << snapshot.dump();
  // The stream may send only what changed: the counter's text.
  const Snapshot published = hub_.latest();
  // Fatal, because the patch is dereferenced two lines below.
  ASSERT_TRUE(published.patch);
  EXPECT_EQ(published.base, before);
  const nlohmann::json patch = nlohmann::json::parse(*published.patch);
  // The button's own node did not change, so replacing more than the one text node would mean that
  // the patch carries too much.
  ASSERT_EQ(patch["replace"].size(), 1u) << patch.dump();
  EXPECT_EQ(patch["replace"][0]["node"]["text"], "Taps: 1");
}

TEST_F(HostBridgeTest, AnswersEachEventOnceItsJobAndItsRebuildRanHoweverBusyTheQueueStays) {
  const std::uint64_t before = hub_.latest().version;
  const std::string key = keyOf(tree()["root"], "tap_button");
  // The same event is sent twice, so the key read from the first tree must still find the button
  // after the first tap's rebuild.
  const nlohmann::json tap = {{"key", key}, {"action", "tap"}, {"value", nullptr}};
  // What each answer saw when it came: its version, and what the page could show then.
  struct Answer {
    EventOutcome outcome;
    std::string shown;
    int busyJobsRun = 0;
  };
  std::vector<Answer> answers;
  int busyJobsRun = 0;
  const auto answered = [&](EventOutcome outcome) {
    // The text is copied at the moment of the answer, because the second tap replaces the hub's
    // latest snapshot before the checks run.
    answers.push_back({std::move(outcome), hub_.latest().text()->c_str(), busyJobsRun});
  };
  deliverAsync(tap, answered);
  // Work that keeps the queue from going quiet, posted after the first tap and before the second.
  std::function<void()> busy = [&] {
    // Reposts itself to the back of the queue until it has run 1000 times, which is what lets
    // drain() finish.
    if (++busyJobsRun < 1000) loop_.async(busy);
  };
  loop_.async(busy);
  // The queue now holds tap, busy, tap. The first tap is answered with 0 busy jobs run; busy then
  // runs once and requeues itself behind the second tap, which is answered with 1. A bridge that
  // waited for an idle queue would report a far higher count.
  deliverAsync(tap, answered);
  EXPECT_TRUE(answers.empty()) << "answered before the main queue ran the event";

  loop_.drain();
  ASSERT_EQ(answers.size(), 2u) << "an event was never answered";
  EXPECT_EQ(answers[0].busyJobsRun, 0) << "the first answer waited for work posted after it";
  EXPECT_EQ(answers[1].busyJobsRun, 1) << "the second waited only for the one job posted before it";
  for (std::size_t index = 0; index < answers.size(); ++index) {
    SCOPED_TRACE(index);
    const Answer& answer = answers[index];
    EXPECT_EQ(answer.outcome.kind, EventOutcome::Kind::Applied);
    // With a starting version of 5, the two answers must carry 6 and 7.
    EXPECT_EQ(answer.outcome.version, before + index + 1) << "one version for each tap";
    EXPECT_NE(answer.shown.find("Taps: " + std::to_string(index + 1)), std::string::npos)
        << "the answered version was not yet published: " << answer.shown;
  }
}

TEST_F(HostBridgeTest, AnswersAStaleEventWithTheUnchangedVersion) {
  const std::uint64_t before = hub_.latest().version;
  // The event is well formed, so it passes the checks and is posted; that its key matches no node
  // shows only when the job runs. The outcome is still Applied, and the unchanged version tells
  // the page that nothing happened.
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
  // The messages are compared word for word. A key of the wrong type gives the same message as a
  // missing one, and a value is judged by what its action takes.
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
  // Nothing was drained in the loop above, so a job posted by any of the cases would still be
  // counted here.
  EXPECT_EQ(loop_.pendingCount(), 0u) << "a malformed event was posted to the main queue";
}

TEST_F(HostBridgeTest, PassesTheColourSchemeToTheHostOnTheMainQueue) {
  bridge_.setColorScheme(ui::ColorScheme::Dark);
  // The setter is called on the test's own thread, yet the host must keep its old scheme until the
  // queued job runs.
  EXPECT_EQ(host_.colorScheme(), ui::ColorScheme::Light) << "changed off the main queue";
  loop_.drain();
  EXPECT_EQ(host_.colorScheme(), ui::ColorScheme::Dark);
}

}  // namespace
}  // namespace tarn::web
