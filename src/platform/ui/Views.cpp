/*
 * Makes Node values from plain arguments: a function creates its node, writes the props and moves
 * the children in. Toggle and TextField read their binding for the displayed value and copy it
 * into the event handler, which writes back later. What the Host's build needs, such as a
 * component body, a navigation path or the tab selection, is only stored in the node here.
 */
#include "platform/ui/Views.h"

#include <memory>

namespace tarn::ui {

Node detail::container(Kind kind, std::vector<Node> children) {
  Node node(kind);
  node.mutableChildren() = std::move(children);
  return node;
}

Node Spacer(std::optional<double> minLength) {
  Node node(Kind::Spacer);
  if (minLength) node.prop("minLength", *minLength);
  return node;
}

Node ScrollView(Node content, Axis axis, ScrollIndicators indicators) {
  Node node(Kind::ScrollView);
  node.prop("axis", axis == Axis::Vertical ? "vertical" : "horizontal").prop("showsIndicators", indicators == ScrollIndicators::Shown);
  node.child(std::move(content));
  return node;
}

Node Grid(int columns, std::vector<Node> cells, double minColumnWidth, std::optional<double> rowSpacing) {
  Node node = detail::container(Kind::Grid, std::move(cells));
  node.prop("columns", columns).prop("minColumnWidth", minColumnWidth);
  // Both spacings are written even without a value, as null, while Spacer leaves an unset length
  // out.
  node.prop("rowSpacing", rowSpacing ? Value(*rowSpacing) : Value(nullptr));
  node.prop("columnSpacing", nullptr);
  return node;
}

// make runs only when the condition holds, so it may rely on it, for example to read an optional
// that the condition tests.
Node When(bool condition, const std::function<Node()>& make) {
  if (condition) return make().branch(0);
  Node placeholder(Kind::Group);
  placeholder.extras().isPlaceholder = true;
  return placeholder;
}

Node Either(bool condition, const std::function<Node()>& whenTrue, const std::function<Node()>& whenFalse) {
  // Only the chosen function is called. The branch number keeps the two results apart even when
  // they are of the same kind.
  return condition ? whenTrue().branch(0) : whenFalse().branch(1);
}

Node Text(std::string text) {
  Node node(Kind::Text);
  node.text(std::move(text));
  return node;
}

// Builds the joined text and the runs side by side. For plain "See ", an image and a link "docs",
// the text is "See docs" while the runs prop has three items.
Node Text(const std::vector<TextRun>& runs) {
  Node node(Kind::Text);
  std::string joined;
  Value values = Value::array();
  bool hasLinks = false;
  for (const auto& run : runs) {
    Value item = Value::object();
    // An image takes the place of the text: a run with both contributes no text to the item or the
    // joined string.
    if (run.systemImage) {
      item["image"] = *run.systemImage;
    } else {
      item["text"] = run.text;
      joined += run.text;
    }
    if (run.link) {
      item["link"] = *run.link;
      hasLinks = true;
    }
    if (run.bold) item["bold"] = true;
    if (run.italic) item["italic"] = true;
    if (run.code) item["code"] = true;
    values.push_back(std::move(item));
  }
  node.text(std::move(joined)).prop("runs", std::move(values));
  // The handler itself is installed by the Host, which owns the URL handler.
  if (hasLinks) node.on(Action::OpenLink, [](const Value&) {});
  return node;
}

Node Image(std::string systemName, std::optional<double> variableValue) {
  Node node(Kind::Image);
  node.prop("systemName", std::move(systemName));
  if (variableValue) node.prop("variableValue", *variableValue);
  return node;
}

Node Label(std::string title, std::string systemImage) {
  Node node(Kind::Label);
  node.text(std::move(title)).prop("systemImage", std::move(systemImage));
  return node;
}

Node Button(std::string title, std::function<void()> action) {
  Node node(Kind::Button);
  // The title is the button's own text (no label child), so a query by text finds one node.
  node.text(std::move(title));
  node.onTapGesture(std::move(action));
  return node;
}

Node Button(std::function<void()> action, Node label) {
  Node node(Kind::Button);
  node.child(std::move(label));
  node.onTapGesture(std::move(action));
  return node;
}

Node Toggle(std::string title, Binding<bool> isOn) { return Toggle(std::move(isOn), Text(std::move(title))); }

Node Toggle(Binding<bool> isOn, Node label) {
  Node node(Kind::Toggle);
  node.prop("isOn", isOn.get()).child(std::move(label));
  // The handler asks the binding again when the event comes. A boolean sets that value, so true
  // twice stays true; anything else, such as the null TestDriver sends, flips the current one.
  node.on(Action::Toggle, [isOn](const Value& value) {
    isOn.set(value.is_boolean() ? value.get<bool>() : !isOn.get());
  });
  return node;
}

Node TextField(std::string placeholder, Binding<std::string> text) {
  Node node(Kind::TextField);
  node.text(text.get()).prop("placeholder", std::move(placeholder));
  node.on(Action::SetText, [text](const Value& value) {
    if (value.is_string()) text.set(value.get<std::string>());
  });
  // Submit, focus and blur are completed by the Host, which knows the field's focus binding.
  node.on(Action::Submit, [](const Value&) {});
  return node;
}

Node Menu(Node label, std::vector<Node> entries) {
  Node menu(Kind::Menu);
  // The label gets a node of its own, which sets it apart from the entries: TestDriver counts what
  // lies inside it as shown while the menu is closed. Entries stay direct children, where
  // TestDriver::choose looks for them.
  Node menuLabel(Kind::MenuLabel);
  menuLabel.child(std::move(label));
  menu.child(std::move(menuLabel));
  for (auto& entry : entries) menu.child(std::move(entry));
  return menu;
}

Node MenuButton(std::string title, std::function<void()> action, std::optional<std::string> systemImage,
                std::optional<std::string> subtitle, std::optional<std::string> accessibilityLabel) {
  Node button(Kind::Button);
  // The title is the node's text, by which TestDriver::choose finds the entry, and also a prop, so
  // the first use must copy it.
  button.text(title).prop("title", title);
  if (subtitle) button.prop("subtitle", *subtitle);
  if (systemImage) button.prop("systemImage", *systemImage);
  if (accessibilityLabel) button.label(*accessibilityLabel);
  button.onTapGesture(std::move(action));
  return button;
}

Node Submenu(std::string title, std::optional<std::string> systemImage, std::vector<Node> entries) {
  Node labelNode = systemImage ? Label(title, *systemImage) : Text(title);
  Node menu = Menu(std::move(labelNode), std::move(entries));
  // Besides the text in its label, the submenu has its own, so a parent menu's entries can be
  // matched by title like buttons.
  menu.text(title).prop("title", title);
  if (systemImage) menu.prop("systemImage", *systemImage);
  return menu;
}

Node Section(std::optional<Node> header, std::vector<Node> rows, std::optional<Binding<bool>> isExpanded) {
  Node section(Kind::Section);
  if (header) {
    Node headerNode(Kind::SectionHeader);
    headerNode.child(std::move(*header));
    section.child(std::move(headerNode));
  }
  // Rows are added whether or not the section is expanded; the binding only travels along in the
  // SectionSpec.
  for (auto& row : rows) section.child(std::move(row));
  section.extras().section = detail::SectionSpec{std::move(isExpanded)};
  return section;
}

std::vector<Node> DeletableRows(std::vector<Node> rows,
                                std::function<void(const std::vector<std::size_t>& positions)> onDelete) {
  // One shared callback serves all rows, and each handler keeps its row's index from the build:
  // deleting the third calls onDelete({2}). After a removal the indexes are out of date until the
  // rows are made again.
  auto shared = std::make_shared<std::function<void(const std::vector<std::size_t>&)>>(std::move(onDelete));
  for (std::size_t index = 0; index < rows.size(); ++index) {
    rows[index].onDelete([shared, index] {
      // Calling an empty std::function throws, so without a callback the delete does nothing.
      if (*shared) (*shared)({index});
    });
  }
  return rows;
}

Node NavigationStack(Node root) {
  Node stack(Kind::NavigationStack);
  stack.navigationSpec();
  stack.child(std::move(root));
  return stack;
}

Node NavigationStack(Binding<NavigationPath> path, Node root) {
  Node stack = NavigationStack(std::move(root));
  stack.navigationSpec().path = std::move(path);
  return stack;
}

Node TabView(Binding<int> selection, std::vector<TabItem> tabs) {
  Node view(Kind::TabView);
  for (auto& item : tabs) {
    Node tab(Kind::Tab);
    tab.text(item.title).id(item.identifier).prop("systemImage", item.systemImage).prop("tag", item.tag);
    if (item.tint) tab.tint(*item.tint);
    tab.child(std::move(item.content));
    view.child(std::move(tab));
  }
  view.extras().tabs = detail::TabSpec{std::move(selection)};
  return view;
}

Node ToolbarItem(ToolbarPlacement placement, Node content) {
  // Starts as the automatic name, which a value outside the cases below would keep.
  const char* name = "automatic";
  switch (placement) {
    case ToolbarPlacement::Automatic: name = "automatic"; break;
    case ToolbarPlacement::TopBarLeading: name = "topBarLeading"; break;
    case ToolbarPlacement::TopBarTrailing: name = "topBarTrailing"; break;
    case ToolbarPlacement::Principal: name = "principal"; break;
    case ToolbarPlacement::BottomBar: name = "bottomBar"; break;
    case ToolbarPlacement::Keyboard: name = "keyboard"; break;
  }
  Node item(Kind::ToolbarItem);
  item.prop("placement", name).child(std::move(content));
  return item;
}

Node Chart(const ChartContent& chartContent) {
  Node chart(Kind::Chart);
  // Replaces the whole props object, so any prop set on the chart before this line would be lost.
  chart.mutableProps() = chartContent.toValue();
  return chart;
}

Node Component(std::string type, ComponentBody body) {
  Node node(Kind::Group);
  // The body is stored and not run here. The closure overload in Views.h calls this function and
  // then adds componentInputs, which a body passed as ComponentBody goes without.
  auto& extra = node.extras();
  extra.componentType = std::move(type);
  extra.component = std::move(body);
  return node;
}

}  // namespace tarn::ui
