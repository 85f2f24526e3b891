#include "platform/web/SnapshotHub.h"

#include <future>

#include <gtest/gtest.h>

namespace tarn::web {
namespace {

using std::chrono::steady_clock;

Snapshot snapshotOf(std::uint64_t version, std::string text) {
  Snapshot snapshot;
  snapshot.version = version;
  snapshot.json = std::make_shared<const std::string>(std::move(text));
  return snapshot;
}

TEST(SnapshotHub, HandsOutTheLatestAndWaitsOnlyForNewerVersions) {
  SnapshotHub hub;
  EXPECT_EQ(hub.latest().version, 0u);
  EXPECT_EQ(*hub.latest().json, "null");

  hub.publish(snapshotOf(1, "{\"a\":1}"));
  hub.publish(snapshotOf(3, "{\"a\":3}"));
  EXPECT_EQ(*hub.latest().json, "{\"a\":3}");

  // A reader that saw version 1 gets the newest at once; one that saw 3 waits and times out.
  const std::optional<Snapshot> newer = hub.waitForNewer(1, steady_clock::now());
  ASSERT_TRUE(newer);
  EXPECT_EQ(newer->version, 3u);
  EXPECT_FALSE(hub.waitForNewer(3, steady_clock::now()));
}

TEST(SnapshotHub, WakesAWaiterOnPublishAndOnClose) {
  SnapshotHub hub;
  const auto later = steady_clock::now() + std::chrono::seconds(20);

  auto published = std::async(std::launch::async, [&] { return hub.waitForNewer(0, later); });
  hub.publish(snapshotOf(1, "{}"));
  const std::optional<Snapshot> got = published.get();
  ASSERT_TRUE(got) << "the waiter ran into its deadline instead of seeing the publish";
  EXPECT_EQ(got->version, 1u);

  auto closed = std::async(std::launch::async, [&] { return hub.waitForNewer(1, later); });
  hub.close();
  ASSERT_EQ(closed.wait_until(later), std::future_status::ready) << "close() did not wake the waiter";
  EXPECT_FALSE(closed.get());
  EXPECT_TRUE(hub.isClosed());
  EXPECT_FALSE(hub.waitForNewer(0, later)) << "a closed hub makes waits return at once";
}

}  // namespace
}  // namespace tarn::web
