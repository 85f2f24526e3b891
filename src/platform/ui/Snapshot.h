// Snapshot: the JSON form of a built tree that renderers draw, {"version", "root"} with every
// node as {"key", "kind", "id", "label", "text", "props", "actions", "children"} (see
// docs/ui-snapshot.md). Pure functions over a built tree. Any thread that owns the tree.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Node.h"
#include "platform/ui/Value.h"

namespace tarn::ui {

/// The snapshot node of `node` and its subtree.
Value snapshotNode(const Node& node);
/// The snapshot document of a tree.
Value makeSnapshot(const Node& root, std::int64_t version);
/// The same document as compact JSON text, written directly (faster than dumping the Value).
std::string snapshotText(const Node& root, std::int64_t version);
/// Appends the snapshot node of `node` and its subtree to `out` as compact JSON text.
void appendSnapshotNode(std::string& out, const Node& node);

}  // namespace tarn::ui
