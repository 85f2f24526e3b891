/*
 * Compares pairs of small UI trees and checks the patch that leads from one to the other. The
 * helpers build complete nodes and wrap them in a versioned snapshot, and each case changes one
 * aspect of the same base tree. A patch names its base version and lists whole replacement nodes
 * by key; where the root itself would have to be replaced, there is no patch.
 */
#include "platform/web/SnapshotPatch.h"

#include <gtest/gtest.h>

namespace tarn::web {
namespace {

ui::Value node(const char* key, const char* kind, ui::Value text = nullptr, ui::Value children = ui::Value::array()) {
  return ui::Value{{"key", key}, {"kind", kind}, {"id", nullptr}, {"label", nullptr}, {"text", std::move(text)},
                   {"props", ui::Value::object()}, {"actions", ui::Value::array()}, {"children", std::move(children)}};
}

ui::Value snapshot(int version, ui::Value root) { return ui::Value{{"version", version}, {"root", std::move(root)}}; }

// A list of two rows, each a stack of a title and a detail text.
ui::Value tree(const char* firstDetail, const char* secondTitle) {
  // The arguments land in "a2" and "b1", one in each row, so a test can change either row without
  // touching the other.
  return node("r", "List", nullptr,
              {node("a", "VStack", nullptr, {node("a1", "Text", "Scales"), node("a2", "Text", firstDetail)}),
               node("b", "VStack", nullptr, {node("b1", "Text", secondTitle), node("b2", "Text", "2m")})});
}

TEST(SnapshotPatch, ReplacesOnlyTheSmallestChangedSubtrees) {
  const ui::Value base = snapshot(7, tree("5m", "Etude"));
  struct Case {
    const char* name;
    ui::Value next;
    std::vector<std::string> replacedKeys;
  };
  ui::Value propsChanged = tree("5m", "Etude");
  // Changes "b" itself and not its children, so the whole of "b" is the smallest replacement.
  propsChanged["children"][1]["props"] = {{"opacity", 0.5}};
  ui::Value childAdded = tree("5m", "Etude");
  childAdded["children"][0]["children"].push_back(node("a3", "Image"));
  ui::Value reordered = tree("5m", "Etude");
  // Neither row changes inside. The order belongs to their parent "r", which is the root.
  std::swap(reordered["children"][0], reordered["children"][1]);
  const Case cases[] = {
      {"nothing changed", tree("5m", "Etude"), {}},
      {"one text", tree("6m", "Etude"), {"a2"}},
      {"two texts in two rows", tree("6m", "Arpeggios"), {"a2", "b1"}},
      {"a node's own props", propsChanged, {"b"}},
      {"a child added", childAdded, {"a"}},
      {"children reordered", reordered, {"r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ui::Value> patch = SnapshotPatch::between(base, snapshot(8, c.next));
    // A lone "r" in the expected keys stands for the root, for which no patch is expected.
    if (c.replacedKeys == std::vector<std::string>{"r"}) {
      EXPECT_FALSE(patch) << "a replaced root is sent whole";
      continue;
    }
    ASSERT_TRUE(patch);
    EXPECT_EQ((*patch)["version"], 8);
    EXPECT_EQ((*patch)["base"], 7);
    std::vector<std::string> keys;
    for (const ui::Value& replacement : (*patch)["replace"]) {
      keys.push_back(replacement["key"]);
      EXPECT_EQ(replacement["key"], replacement["node"]["key"]);
    }
    // The comparison is ordered: "a2" has to come before "b1", as in the tree.
    EXPECT_EQ(keys, c.replacedKeys);
  }
}

TEST(SnapshotPatch, CarriesTheWholeNewSubtree) {
  const std::optional<ui::Value> patch = SnapshotPatch::between(snapshot(1, tree("5m", "Etude")), snapshot(2, tree("6m", "Etude")));
  ASSERT_TRUE(patch);
  EXPECT_EQ((*patch)["replace"][0]["node"], node("a2", "Text", "6m"));
}

TEST(SnapshotPatch, GivesNoPatchWhenTheRootOrTheDocumentDiffers) {
  const ui::Value base = snapshot(1, tree("5m", "Etude"));
  EXPECT_FALSE(SnapshotPatch::between(base, snapshot(2, node("other", "List"))));
  EXPECT_FALSE(SnapshotPatch::between(ui::Value(nullptr), base));
  EXPECT_FALSE(SnapshotPatch::between(base, ui::Value{{"version", 2}}));
  // The root has the right key but lacks the other fields of a node.
  EXPECT_FALSE(SnapshotPatch::between(base, ui::Value{{"version", 2}, {"root", {{"key", "r"}}}}));
}

}  // namespace
}  // namespace tarn::web
