// Query: which nodes of a built tree a test means: by accessibility identifier, accessibility
// label, text, placeholder or kind, all that are given must hold; within() narrows the search to
// the subtrees of nodes matching another query. Queries return every match (many rows share one
// identifier). A plain value. Main thread (it reads a tree).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Kind.h"
#include "platform/ui/Node.h"

namespace tarn::ui {

struct Query {
  std::optional<std::string> id;
  std::optional<std::string> label;
  std::optional<std::string> text;
  std::optional<std::string> placeholder;
  std::optional<Kind> kind;
  std::shared_ptr<const Query> ancestor;

  /// This query, matched only inside the subtree of a node matching `outer`.
  Query within(const Query& outer) const;
  /// Whether `node` itself satisfies the query's own criteria (not the ancestor's).
  bool matches(const Node& node) const;
  /// Readable form for failure messages: `Button #minus button`.
  std::string describe() const;
};

Query byId(std::string id);
Query byLabel(std::string label);
Query byText(std::string text);
Query byPlaceholder(std::string placeholder);
Query byKind(Kind kind);
/// Both queries' criteria on one node.
Query operator&&(Query a, const Query& b);

/// A node found in a tree, with its ancestors from the root down to its parent.
struct Match {
  const Node* node = nullptr;
  std::vector<const Node*> ancestors;
};

/// Every node of `root`'s tree that matches, in tree order.
std::vector<Match> findAll(const Node& root, const Query& query);

}  // namespace tarn::ui
