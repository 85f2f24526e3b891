// SnapshotHub: where the main queue leaves each new snapshot of the view tree and the server's
// threads pick it up. publish() is called on the main queue (after each job that produced a new
// tree); latest() and waitForNewer() on the server's threads. Snapshots are immutable text shared
// by pointer, so a slow reader never copies or blocks the main queue for long.
//
// Versions only grow; publishing a version that is not newer than the latest is a bug (asserted).
// After close() every waiter wakes and gets nothing, and waits return at once: that is how the
// server ends its streams when it stops.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/web/SnapshotDocument.h"

namespace tarn::web {

struct Snapshot {
  std::uint64_t version = 0;
  /// The whole snapshot document as the page reads it: its text, or the document, which text()
  /// writes out when a reader needs it (most updates go out as patches, so the main queue does
  /// not pay for the text of every version).
  std::shared_ptr<const std::string> json;
  std::shared_ptr<const SnapshotDocument> document;
  /// The change from version `base` to this one (SnapshotPatch), when there is one; a reader
  /// that has `base` may take it instead of the whole document.
  std::shared_ptr<const std::string> patch;
  std::uint64_t base = 0;

  /// The document's text. Any thread.
  std::shared_ptr<const std::string> text() const {
    if (json) return json;
    if (document) return document->text();
    return std::make_shared<const std::string>("null");
  }
};

class SnapshotHub {
 public:
  /// Starts at version 0 with the text "null" (no tree yet).
  SnapshotHub();
  SnapshotHub(const SnapshotHub&) = delete;
  SnapshotHub& operator=(const SnapshotHub&) = delete;

  /// Requires: `snapshot.version` is newer than latest().version and its text is set.
  void publish(Snapshot snapshot);
  Snapshot latest() const;

  /// The latest snapshot once its version is newer than `version`; none when `deadline` passes
  /// first or the hub is closed.
  std::optional<Snapshot> waitForNewer(std::uint64_t version,
                                       std::chrono::steady_clock::time_point deadline) const;

  void close();
  bool isClosed() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Snapshot latest_;     // guarded by mutex_
  bool closed_ = false; // guarded by mutex_
};

}  // namespace tarn::web
