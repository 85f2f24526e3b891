// SnapshotDocument: the whole document of one snapshot of the view tree, filled once on the main
// queue, possibly just after the snapshot was published: the patch goes out first, and the copy of
// the tree is made while the streams send it. The main queue reads the value for the next patch;
// any thread may ask for the text, and waits for the fill.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ui/Value.h"

namespace tarn::web {

class SnapshotDocument {
 public:
  /// Main queue, once (asserted).
  void fill(ui::Value value);
  /// Main queue. Requires: filled (asserted).
  const ui::Value& value() const;
  /// The document's text, once filled (written out at the first call). Any thread.
  std::shared_ptr<const std::string> text() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable filled_;
  std::optional<ui::Value> value_;  // guarded by mutex_; never changes once set
  mutable std::shared_ptr<const std::string> text_;  // guarded by mutex_
};

}  // namespace tarn::web
