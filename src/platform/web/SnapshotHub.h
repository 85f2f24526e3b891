// SnapshotHub: where the main queue leaves each new snapshot of the view tree and the page
// server picks it up. publish() is called on the main queue (after each job that produced a new
// tree); latest() on any thread. Snapshots are immutable text shared by pointer, so a slow reader
// never copies or blocks the main queue for long.
//
// The server learns of a new version through the listener it sets: called on the publishing
// thread after each publish, outside the hub's lock, so it must only hand the news on (the
// server posts to its own thread) and never call back into publish().
//
// Versions only grow; publishing a version that is not newer than the latest is a bug (asserted).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tarn::web {

struct Snapshot {
  std::uint64_t version = 0;
  /// The whole snapshot document as the page reads it, as text.
  std::shared_ptr<const std::string> json;
  /// The change from version `base` to this one (the Host's patch of the subtrees it replaced),
  /// when there is one; a reader that has `base` may take it instead of the whole document.
  std::shared_ptr<const std::string> patch;
  std::uint64_t base = 0;

  /// The document's text ("null" when there is none). Any thread.
  std::shared_ptr<const std::string> text() const {
    if (json) return json;
    return std::make_shared<const std::string>("null");
  }
};

class SnapshotHub {
 public:
  using Listener = std::function<void()>;

  /// Starts at version 0 with the text "null" (no tree yet).
  SnapshotHub();
  SnapshotHub(const SnapshotHub&) = delete;
  SnapshotHub& operator=(const SnapshotHub&) = delete;

  /// Requires: `snapshot.version` is newer than latest().version and its text is set.
  void publish(Snapshot snapshot);
  Snapshot latest() const;

  /// Replaces the listener (none: an empty function). Any thread; once it returns, the listener
  /// it replaced is not called again.
  void setListener(Listener listener);

 private:
  mutable std::mutex mutex_;
  Snapshot latest_;    // guarded by mutex_
  std::shared_ptr<const Listener> listener_;  // guarded by mutex_
  std::mutex delivering_;  // held while the listener runs, so setListener() waits for a call in progress
};

}  // namespace tarn::web
