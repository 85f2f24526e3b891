/*
 * Builds node queries and runs them over a tree. Combining queries works on copies, and ancestor
 * conditions form a chain of shared const queries. findAll starts a depth-first walk that carries
 * the path from the root, tests a node's own criteria first and then checks the ancestor chain
 * against that path.
 */
#include "platform/ui/Query.h"

#include <functional>

namespace tarn::ui {

Query Query::within(const Query& outer) const {
  Query out = *this;
  if (ancestor) {
    // Nest: the existing ancestor must itself lie within `outer`.
    out.ancestor = std::make_shared<const Query>(ancestor->within(outer));
  } else {
    out.ancestor = std::make_shared<const Query>(outer);
  }
  return out;
}

bool Query::matches(const Node& node) const {
  if (kind && node.kind() != *kind) return false;
  // An empty optional differs from one holding a value, so a node without an identifier fails when
  // one is asked for.
  if (id && node.identifier() != id) return false;
  if (label && node.accessibilityLabel() != label) return false;
  if (text && node.textValue() != text) return false;
  if (placeholder) {
    const Value& value = node.prop("placeholder");
    // The type test comes first because get<std::string>() throws on other types.
    if (!value.is_string() || value.get<std::string>() != *placeholder) return false;
  }
  return true;
}

std::string Query::describe() const {
  std::string out = kind ? std::string(kindName(*kind)) : "node";
  if (id) out += " #" + *id;
  if (label) out += " label=\"" + *label + "\"";
  if (text) out += " text=\"" + *text + "\"";
  if (placeholder) out += " placeholder=\"" + *placeholder + "\"";
  if (ancestor) out += " within (" + ancestor->describe() + ")";
  return out;
}

Query byId(std::string id) { Query q; q.id = std::move(id); return q; }
Query byLabel(std::string label) { Query q; q.label = std::move(label); return q; }
Query byText(std::string text) { Query q; q.text = std::move(text); return q; }
Query byPlaceholder(std::string placeholder) { Query q; q.placeholder = std::move(placeholder); return q; }
Query byKind(Kind kind) { Query q; q.kind = kind; return q; }

Query operator&&(Query a, const Query& b) {
  if (b.id) a.id = b.id;
  if (b.label) a.label = b.label;
  if (b.text) a.text = b.text;
  if (b.placeholder) a.placeholder = b.placeholder;
  if (b.kind) a.kind = b.kind;
  // With X on a and Y on b the result is X within Y, so Y must match further out than X.
  if (b.ancestor) a.ancestor = a.ancestor ? std::make_shared<const Query>(a.ancestor->within(*b.ancestor)) : b.ancestor;
  return a;
}

namespace {
// Goes from the nearest ancestor outward. For X within Y on the path [Y, X, Z], end 3: Z fails, X
// matches at 1, and the recursion with end 1 finds Y at 0.
bool ancestorsMatch(const Query& query, const std::vector<const Node*>& ancestors, std::size_t end) {
  // Some ancestor (below `end`) matches query; and, recursively, its own ancestor condition.
  for (std::size_t index = end; index-- > 0;) {
    if (!query.matches(*ancestors[index])) continue;
    if (!query.ancestor || ancestorsMatch(*query.ancestor, ancestors, index)) return true;
  }
  return false;
}

void walk(const Node& node, std::vector<const Node*>& path, const Query& query, std::vector<Match>& out) {
  if (query.matches(node) && (!query.ancestor || ancestorsMatch(*query.ancestor, path, path.size()))) {
    out.push_back(Match{&node, path});
  }
  // Pushed after the test, so a node never counts as its own ancestor; the pop restores the path
  // for its siblings.
  path.push_back(&node);
  for (const auto& child : node.children()) walk(child, path, query, out);
  path.pop_back();
}
}  // namespace

std::vector<Match> findAll(const Node& root, const Query& query) {
  std::vector<Match> out;
  std::vector<const Node*> path;
  walk(root, path, query, out);
  return out;
}

}  // namespace tarn::ui
