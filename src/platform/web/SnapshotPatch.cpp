/*
 * Compares two snapshot documents from the root down and gathers the nodes to replace. between()
 * checks that both roots are nodes with the same key; collect() then walks the two trees in step
 * and stops descending wherever a node's own content or its child keys differ.
 */
#include "platform/web/SnapshotPatch.h"

namespace tarn::web {
namespace {

bool isNode(const ui::Value& node) {
  return node.is_object() && node.contains("key") && node["key"].is_string() && node.contains("children") &&
         node["children"].is_array();
}

// A member absent on both sides counts as equal, one present on a single side as different.
bool sameOwnContent(const ui::Value& a, const ui::Value& b) {
  for (const char* member : {"kind", "id", "label", "text", "props", "actions"}) {
    const auto left = a.find(member);
    const auto right = b.find(member);
    if ((left == a.end()) != (right == b.end())) return false;
    if (left != a.end() && *left != *right) return false;
  }
  return true;
}

bool sameChildKeys(const ui::Value& a, const ui::Value& b) {
  const ui::Value& left = a["children"];
  const ui::Value& right = b["children"];
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    // collect() pairs children by index and relies on this check for their shape and equal keys.
    // Children a, b against b, a differ at index 0, so the parent is replaced whole.
    if (!isNode(left[i]) || !isNode(right[i]) || left[i]["key"] != right[i]["key"]) return false;
  }
  return true;
}

// Adds to `replace` the smallest subtrees of `before` that differ in `after` (same key).
void collect(const ui::Value& before, const ui::Value& after, ui::Value& replace) {
  if (!sameOwnContent(before, after) || !sameChildKeys(before, after)) {
    replace.push_back(ui::Value{{"key", after["key"]}, {"node", after}});
    return;
  }
  const ui::Value& oldChildren = before["children"];
  const ui::Value& newChildren = after["children"];
  for (std::size_t i = 0; i < newChildren.size(); ++i) collect(oldChildren[i], newChildren[i], replace);
}

}  // namespace

std::optional<ui::Value> SnapshotPatch::between(const ui::Value& base, const ui::Value& next) {
  if (!base.is_object() || !next.is_object()) return std::nullopt;
  const auto baseRoot = base.find("root");
  const auto nextRoot = next.find("root");
  if (baseRoot == base.end() || nextRoot == next.end() || !isNode(*baseRoot) || !isNode(*nextRoot)) return std::nullopt;
  if ((*baseRoot)["key"] != (*nextRoot)["key"]) return std::nullopt;
  ui::Value replace = ui::Value::array();
  collect(*baseRoot, *nextRoot, replace);
  // Equal trees leave the array empty and still give a patch, one with nothing to replace.
  if (replace.size() == 1 && replace[0]["key"] == (*nextRoot)["key"]) return std::nullopt;  // the root itself
  return ui::Value{{"version", next.value("version", 0)}, {"base", base.value("version", 0)}, {"replace", std::move(replace)}};
}

}  // namespace tarn::web
