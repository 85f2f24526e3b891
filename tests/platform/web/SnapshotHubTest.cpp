/*
 * Checks that the hub starts with version 0 and the JSON text "null", then replaces its snapshot
 * and calls its listener on each publish.
 */
#include "platform/web/SnapshotHub.h"

#include <vector>

#include <gtest/gtest.h>

namespace tarn::web {
namespace {

Snapshot snapshotOf(std::uint64_t version, std::string text) {
  Snapshot snapshot;
  snapshot.version = version;
  snapshot.json = std::make_shared<const std::string>(std::move(text));
  return snapshot;
}

TEST(SnapshotHub, HandsOutTheLatestAndTellsItsListenerOfEachPublish) {
  SnapshotHub hub;
  EXPECT_EQ(hub.latest().version, 0u);
  EXPECT_EQ(*hub.latest().json, "null");

  std::vector<std::uint64_t> seen;
  // Reads the hub from inside the callback, so `seen` records what a listener can already get at
  // that moment.
  hub.setListener([&] { seen.push_back(hub.latest().version); });
  hub.publish(snapshotOf(1, "{\"a\":1}"));
  hub.publish(snapshotOf(3, "{\"a\":3}"));
  EXPECT_EQ(*hub.latest().json, "{\"a\":3}");
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 3})) << "the listener runs after the snapshot is in place";

  // An empty function removes the listener, and publishing must still work.
  hub.setListener({});
  hub.publish(snapshotOf(4, "{}"));
  EXPECT_EQ(seen.size(), 2u) << "a replaced listener was called";
}

}  // namespace
}  // namespace tarn::web
