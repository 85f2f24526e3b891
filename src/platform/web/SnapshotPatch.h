// SnapshotPatch: what changed from one snapshot of the view tree to the next, so a stream sends a
// few subtrees per update instead of the whole tree. A patch names the version it applies to and
// the subtrees to put in place of the nodes with the same keys:
//
//     {"version": 43, "base": 42, "replace": [{"key": "3fa1c2d4e5f60718", "node": NODE}, ...]}
//
// A node is replaced whole when anything of its own differs (kind, id, label, text, props,
// actions) or its children's keys differ in order or number; otherwise the comparison goes on
// into its children. Replacements never overlap, and each key is a node of the base tree. When the
// root itself is replaced there is no patch: the stream sends the whole snapshot.
// Pure function; any thread.
#pragma once

#include <optional>

#include "platform/ui/Value.h"

namespace tarn::web {

class SnapshotPatch {
 public:
  /// The patch from `base` to `next` (snapshot documents {"version", "root"}); none when the
  /// roots differ in key or either document is not a snapshot.
  static std::optional<ui::Value> between(const ui::Value& base, const ui::Value& next);
};

}  // namespace tarn::web
