// Views: the functions that make the nodes of the view tree, one per kind (see Kind.h and
// docs/ui-snapshot.md). Containers take their children as arguments (nodes, or vectors of
// nodes, which are spliced in; give rows an identity()) and move them in, so nested calls build
// a tree without copies. Stateful views are Components, built by the Host with a Scope.
// Main thread, during a build (colours resolve for the build's scheme).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/ui/ChartContent.h"
#include "platform/ui/Node.h"
#include "platform/ui/TextRun.h"

namespace tarn::ui {

namespace detail {
inline void append(std::vector<Node>& out, Node&& node) { out.push_back(std::move(node)); }
inline void append(std::vector<Node>& out, const Node& node) { out.push_back(node); }
inline void append(std::vector<Node>& out, std::vector<Node>&& nodes) {
  for (auto& node : nodes) out.push_back(std::move(node));
}
inline void append(std::vector<Node>& out, const std::vector<Node>& nodes) {
  out.insert(out.end(), nodes.begin(), nodes.end());
}
template <class... Children>
std::vector<Node> collect(Children&&... children) {
  std::vector<Node> out;
  out.reserve(sizeof...(Children));
  (append(out, std::forward<Children>(children)), ...);
  return out;
}
Node container(Kind kind, std::vector<Node> children);
}  // namespace detail

// ---- Layout ----
template <class... Children>
Node VStack(Children&&... children) {
  return detail::container(Kind::VStack, detail::collect(std::forward<Children>(children)...));
}
template <class... Children>
Node HStack(Children&&... children) {
  return detail::container(Kind::HStack, detail::collect(std::forward<Children>(children)...));
}
template <class... Children>
Node ZStack(Children&&... children) {
  return detail::container(Kind::ZStack, detail::collect(std::forward<Children>(children)...));
}
/// Children laid out as if they were the parent's own.
template <class... Children>
Node Group(Children&&... children) {
  return detail::container(Kind::Group, detail::collect(std::forward<Children>(children)...));
}
Node Spacer(std::optional<double> minLength = std::nullopt);
Node ScrollView(Node content, Axis axis = Axis::Vertical, ScrollIndicators indicators = ScrollIndicators::Shown);
/// A lazy vertical grid of `columns` equal flexible columns, each at least `minColumnWidth` wide.
Node Grid(int columns, std::vector<Node> cells, double minColumnWidth = 10,
          std::optional<double> rowSpacing = std::nullopt);

/// `make()` when `condition` holds; else a placeholder that keeps the position (so the
/// identities of the siblings after it do not move) and shows nothing.
Node When(bool condition, const std::function<Node()>& make);
/// `whenTrue()` or `whenFalse()`, as two branches with different identities.
Node Either(bool condition, const std::function<Node()>& whenTrue, const std::function<Node()>& whenFalse);

// ---- Content ----
/// Verbatim text.
Node Text(std::string text);

/// Attributed text: runs of text, inline system images and links. The node's text is the runs'
/// texts joined; a text with links accepts openLink (the Host hands the URL to its URL handler).
Node Text(const std::vector<TextRun>& runs);

Node Image(std::string systemName, std::optional<double> variableValue = std::nullopt);
Node Label(std::string title, std::string systemImage);

// ---- Controls ----
/// A button titled `title` that runs `action` on a tap.
Node Button(std::string title, std::function<void()> action);
/// A button drawn by `label`.
Node Button(std::function<void()> action, Node label);
Node Toggle(std::string title, Binding<bool> isOn);
Node Toggle(Binding<bool> isOn, Node label);
Node TextField(std::string placeholder, Binding<std::string> text);

/// A segmented picker over `options` (title, value), bound to `selection`. A selection that is
/// none of the options shows no segment as chosen.
template <class T>
Node Picker(std::string title, Binding<T> selection, std::vector<std::pair<std::string, T>> options) {
  Node picker(Kind::Picker);
  picker.prop("title", title).prop("style", "segmented");
  const T current = selection.get();
  Value selectedIndex = nullptr;
  std::vector<std::function<void()>> choose;
  for (std::size_t index = 0; index < options.size(); ++index) {
    const bool isSelected = options[index].second == current;
    if (isSelected) selectedIndex = index;
    auto pick = [selection, value = options[index].second] { selection.set(value); };
    choose.push_back(pick);
    picker.child(Node(Kind::Segment)
                     .text(options[index].first)
                     .prop("selected", isSelected)
                     .on(Action::Tap, [pick](const Value&) { pick(); }));
  }
  picker.prop("selectedIndex", selectedIndex);
  picker.on(Action::Select, [choose](const Value& value) {
    if (!value.is_number_integer()) return;
    const auto index = value.get<long long>();
    if (index >= 0 && static_cast<std::size_t>(index) < choose.size()) choose[static_cast<std::size_t>(index)]();
  });
  return picker;
}

/// A drop-down menu drawn by `label`, listing `entries` (MenuButton, Submenu) in order.
Node Menu(Node label, std::vector<Node> entries);
/// A menu entry: its title, and optionally an icon, a subtitle and an accessibility label.
Node MenuButton(std::string title, std::function<void()> action,
                std::optional<std::string> systemImage = std::nullopt,
                std::optional<std::string> subtitle = std::nullopt,
                std::optional<std::string> accessibilityLabel = std::nullopt);
Node Submenu(std::string title, std::optional<std::string> systemImage, std::vector<Node> entries);

// ---- Lists ----
template <class... Children>
Node List(Children&&... children) {
  return detail::container(Kind::List, detail::collect(std::forward<Children>(children)...));
}
/// A list section with an optional header view; collapsible when `isExpanded` is given (its
/// rows are shown only while it holds).
Node Section(std::optional<Node> header, std::vector<Node> rows,
             std::optional<Binding<bool>> isExpanded = std::nullopt);

/// Rows that swipe-to-delete removes by position: deleting the row at position i calls
/// `onDelete({i})` (positions count these rows only, in their order).
std::vector<Node> DeletableRows(std::vector<Node> rows,
                                std::function<void(const std::vector<std::size_t>& positions)> onDelete);

// ---- Navigation ----
/// A row that pushes `value` on the enclosing navigation stack when tapped.
template <class T>
Node NavigationLink(T value, Node label) {
  Node link(Kind::NavigationLink);
  link.extras().linkValue = PathValue::make(std::move(value));
  link.child(std::move(label));
  return link;
}
/// A navigation stack that keeps its own path, showing `root` until something is pushed.
/// Register destinations on the returned node with navigationDestination<T>().
Node NavigationStack(Node root);
/// A navigation stack over an outside path.
Node NavigationStack(Binding<NavigationPath> path, Node root);

struct TabItem {
  TabItem(int tagValue, std::string titleText, std::string symbol, std::string accessibilityIdentifier,
          Node tabContent, std::optional<Color> tintColor = std::nullopt)
      : tag(tagValue), title(std::move(titleText)), systemImage(std::move(symbol)),
        identifier(std::move(accessibilityIdentifier)), content(std::move(tabContent)), tint(std::move(tintColor)) {}

  int tag = 0;
  std::string title;
  std::string systemImage;
  std::string identifier;  // the tab's accessibility identifier
  Node content{Kind::Group};
  std::optional<Color> tint;
};
/// Tabs selected by tag through `selection`; only the selected tab's content is built.
Node TabView(Binding<int> selection, std::vector<TabItem> tabs);

Node ToolbarItem(ToolbarPlacement placement, Node content);

// ---- Charts ----
Node Chart(const ChartContent& chartContent);

// ---- Components ----
/// A view with state: `body` runs during the Host's build with this identity's Scope. `type`
/// names the view (it is part of the identity: two component types at one position differ).
/// A body given as a closure keeps what it captured comparable: when the parent's body runs again
/// and makes this component with the same captures (pointers to the same objects, equal plain
/// values), the Host reuses its last subtree unless something it read changed. A body given as
/// a std::function counts as new each time.
Node Component(std::string type, ComponentBody body);
template <class F>
  requires(!std::is_same_v<std::decay_t<F>, ComponentBody> && std::is_invocable_r_v<Node, F&, Scope&>)
Node Component(std::string type, F body) {
  detail::ComponentInputs inputs;
  inputs.type = &typeid(F);
  // A closure without captures has no bytes that mean anything.
  if constexpr (!std::is_empty_v<F>) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(std::addressof(body));
    inputs.bytes.assign(bytes, bytes + sizeof(F));
  }
  Node node = Component(std::move(type), ComponentBody(std::move(body)));
  node.extras().componentInputs = std::move(inputs);
  return node;
}

}  // namespace tarn::ui
