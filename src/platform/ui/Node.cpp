/*
 * Implements the modifiers that decorate a view node and the lookups that read it back. Each
 * modifier files its input by use: plain values go through prop() into the JSON props, input
 * handlers through on() into the action slots, nested nodes into the children, and bindings, hooks
 * and deferred content into Extras, which is allocated on first need. Handlers and hooks are
 * stored here, not run. Setting a plain value twice keeps the last one, while opacity multiplies,
 * padding adds, and hooks, sheets, alerts and children accumulate in call order.
 */
#include "platform/ui/Node.h"

#include <cmath>

namespace tarn::ui {

namespace {
// prop() returns a reference, so its "absent" answer needs an object that outlives the call; this
// one is shared by every node.
const Value& nullValue() {
  static const Value kNull;
  return kNull;
}

// Resolves the colour now, so the prop holds a fixed value and a later change of scheme shows only
// once the node is built again.
Value colorValue(const Color& color) { return color.resolved().hex(); }
}  // namespace

const char* titleDisplayModeName(TitleDisplayMode mode) {
  switch (mode) {
    case TitleDisplayMode::Automatic: return "automatic";
    case TitleDisplayMode::Inline: return "inline";
    case TitleDisplayMode::Large: return "large";
  }
  return "automatic";
}

// Written out because extras_ is a unique_ptr, which has no copy. The children copy recursively
// through this same constructor. A new member must be added to this list by hand, or copies
// silently lose it.
Node::Node(const Node& other)
    : kind_(other.kind_),
      id_(other.id_),
      label_(other.label_),
      text_(other.text_),
      props_(other.props_),
      actions_(other.actions_),
      children_(other.children_),
      extras_(other.extras_ ? std::make_unique<detail::Extras>(*other.extras_) : nullptr),
      key_(other.key_),
      identityHash_(other.identityHash_) {}

Node& Node::operator=(const Node& other) {
  // Copies first, then move-assigns the temporary. A copy that throws leaves this node unchanged,
  // and assigning a node from one of its own descendants works, because the source is read in full
  // before the old children go.
  if (this != &other) *this = Node(other);
  return *this;
}

Node::~Node() = default;

// The reference points into props_, so take a copy before changing the props again.
const Value& Node::prop(std::string_view name) const {
  if (!props_.is_object()) return nullValue();
  auto found = props_.find(name);
  return found == props_.end() ? nullValue() : *found;
}

// The pointer leads into actions_ and holds only until a handler is added or removed.
const ActionHandler* Node::handler(Action action) const {
  for (const auto& slot : actions_)
    if (slot.action == action) return &slot.handler;
  return nullptr;
}

void Node::removeAction(Action action) {
  std::erase_if(actions_, [action](const ActionSlot& slot) { return slot.action == action; });
}

// Allocates on first use, so merely looking should go through extrasIfAny(), which leaves a plain
// node without extras.
detail::Extras& Node::extras() {
  if (!extras_) extras_ = std::make_unique<detail::Extras>();
  return *extras_;
}

detail::NavigationSpec& Node::navigationSpec() {
  auto& extra = extras();
  if (!extra.navigation) extra.navigation.emplace();
  return *extra.navigation;
}

Node& Node::identity(std::string value) & {
  extras().identity = std::move(value);
  return *this;
}

Node& Node::branch(int index) & {
  extras().branch = index;
  return *this;
}

Node& Node::id(std::string accessibilityIdentifier) & {
  id_ = std::move(accessibilityIdentifier);
  return *this;
}

Node& Node::label(std::string accessibilityLabel) & {
  label_ = std::move(accessibilityLabel);
  return *this;
}

Node& Node::text(std::string text) & {
  text_ = std::move(text);
  return *this;
}

Node& Node::prop(std::string_view name, Value value) & {
  // props_ stays null until the first write, and a null value must become an object before it can
  // be reserved or indexed by name.
  if (!props_.is_object()) {
    props_ = Value::object();
    // Most nodes carry a few props: one allocation instead of growing one by one.
    props_.get_ref<Value::object_t&>().reserve(4);
  }
  props_[std::string(name)] = std::move(value);
  return *this;
}

Node& Node::child(Node node) & {
  children_.push_back(std::move(node));
  return *this;
}

// Replacing in place keeps one slot per action, which handler() relies on as it returns the first
// match.
Node& Node::on(Action action, ActionHandler handler) & {
  for (auto& slot : actions_) {
    if (slot.action == action) {
      slot.handler = std::move(handler);
      return *this;
    }
  }
  actions_.push_back({action, std::move(handler)});
  return *this;
}

Node& Node::font(const Font& font) & { return prop("font", font.toValue()); }
Node& Node::foreground(const Color& color) & { return prop("foreground", colorValue(color)); }
Node& Node::tint(const Color& color) & { return prop("tint", colorValue(color)); }
Node& Node::background(const Color& color) & { return prop("background", colorValue(color)); }
Node& Node::ignoresSafeArea() & { return prop("ignoresSafeArea", true); }

// Nested opacities multiply, with 1.0 as the start: opacity(0.5) followed by opacity(0.5) stores
// 0.25.
Node& Node::opacity(double value) & {
  const double current = prop("opacity").is_number() ? prop("opacity").get<double>() : 1.0;
  return prop("opacity", current * value);
}

Node& Node::padding(Edges edges, std::optional<double> amount) & {
  const double points = amount.value_or(kDefaultPadding);
  // Works on a copy, as prop() gives a const reference, and writes it back at the end. All four
  // edges exist from the first call, so the additions below find a number. For example, 8 on every
  // edge and then 4 on the top gives top 12 and the others 8.
  Value padding = prop("padding");
  if (!padding.is_object()) padding = Value{{"top", 0.0}, {"leading", 0.0}, {"bottom", 0.0}, {"trailing", 0.0}};
  auto add = [&](Edges edge, const char* name) {
    if (contains(edges, edge)) padding[name] = padding[name].get<double>() + points;
  };
  add(Edges::Top, "top");
  add(Edges::Leading, "leading");
  add(Edges::Bottom, "bottom");
  add(Edges::Trailing, "trailing");
  return prop("padding", std::move(padding));
}

Node& Node::frame(const Frame& frame) & { return prop("frame", frame.toValue()); }
Node& Node::offset(double x, double y) & { return prop("offset", Value{{"x", x}, {"y", y}}); }

Node& Node::shadow(const Color& color, double radius, double x, double y) & {
  return prop("shadow", Value{{"color", colorValue(color)}, {"radius", radius}, {"x", x}, {"y", y}});
}

Node& Node::lineLimit(int lines) & { return prop("lineLimit", lines); }
Node& Node::textAlignment(Alignment alignment) & {
  return prop("textAlignment", std::string(alignmentName(alignment)));
}
Node& Node::spacing(double points) & { return prop("spacing", points); }
Node& Node::alignment(Alignment alignment) & {
  return prop("alignment", std::string(alignmentName(alignment)));
}
Node& Node::contentShapeRectangle() & { return prop("contentShape", "rectangle"); }

Node& Node::symbolRenderingMode(SymbolRenderingMode mode) & {
  // The initial name stands for a value outside the enumerators; the same pattern serves the other
  // switches below.
  const char* name = "monochrome";
  switch (mode) {
    case SymbolRenderingMode::Monochrome: name = "monochrome"; break;
    case SymbolRenderingMode::Hierarchical: name = "hierarchical"; break;
    case SymbolRenderingMode::Palette: name = "palette"; break;
    case SymbolRenderingMode::Multicolor: name = "multicolor"; break;
  }
  return prop("symbolRenderingMode", name);
}

Node& Node::listRowBackground(const Color& color) & { return prop("listRowBackground", colorValue(color)); }
Node& Node::listRowSeparatorHidden() & { return prop("listRowSeparator", "hidden"); }

Node& Node::listStyle(ListStyle style) & {
  const char* name = "automatic";
  switch (style) {
    case ListStyle::Automatic: name = "automatic"; break;
    case ListStyle::Plain: name = "plain"; break;
    case ListStyle::Sidebar: name = "sidebar"; break;
    case ListStyle::InsetGrouped: name = "insetGrouped"; break;
  }
  // Stored under "style", not "listStyle", so a direct prop("style", ...) on the same node
  // overwrites it.
  return prop("style", name);
}

Node& Node::scrollContentBackgroundHidden() & { return prop("scrollContentBackground", "hidden"); }

Node& Node::disabled(bool isDisabled) & {
  // Enabling removes the prop instead of storing false, so the key is present only on disabled
  // nodes, and a node without props allocates nothing.
  if (!isDisabled) {
    if (props_.is_object()) props_.erase("disabled");
    return *this;
  }
  return prop("disabled", true);
}

Node& Node::onTapGesture(std::function<void()> action) & {
  return on(Action::Tap, [action = std::move(action)](const Value&) {
    // Calling an empty std::function would throw, so an empty action does nothing; the node still
    // accepts the tap.
    if (action) action();
  });
}

Node& Node::onLongPressGesture(std::function<void()> action) & {
  return on(Action::LongPress, [action = std::move(action)](const Value&) {
    if (action) action();
  });
}

Node& Node::buttonStyle(ButtonStyle style) & {
  extras().buttonStyle = std::move(style);
  return *this;
}

Node& Node::axis(Axis axis) & { return prop("axis", axis == Axis::Vertical ? "vertical" : "horizontal"); }

Node& Node::keyboard(Keyboard keyboard) & {
  const char* name = "default";
  switch (keyboard) {
    case Keyboard::Default: name = "default"; break;
    case Keyboard::DecimalPad: name = "decimalPad"; break;
    case Keyboard::NumberPad: name = "numberPad"; break;
  }
  return prop("keyboard", name);
}

Node& Node::submitLabel(SubmitLabel label) & {
  const char* name = "return";
  switch (label) {
    case SubmitLabel::Done: name = "done"; break;
    case SubmitLabel::Return: name = "return"; break;
    case SubmitLabel::Search: name = "search"; break;
    case SubmitLabel::Go: name = "go"; break;
  }
  return prop("submitLabel", name);
}

Node& Node::onSubmit(std::function<void()> action) & {
  // A single slot: a second call replaces the action, unlike onAppear, which collects them.
  extras().onSubmit = std::move(action);
  return *this;
}

Node& Node::focused(Binding<bool> isFocused) & {
  detail::FocusSpec focusSpec;
  focusSpec.isFocused = [isFocused] { return isFocused.get(); };
  focusSpec.focus = [isFocused] { isFocused.set(true); };
  // Clears the flag outright, whereas the optional-value overload in the header first checks that
  // the binding still names this field.
  focusSpec.blur = [isFocused] { isFocused.set(false); };
  extras().focus = std::move(focusSpec);
  return *this;
}

Node& Node::swipeActions(std::vector<Node> buttons, FullSwipe fullSwipe) & {
  // The buttons are wrapped in one SwipeActions node, which joins the row's children beside its
  // content.
  Node actions(Kind::SwipeActions);
  actions.prop("edge", "trailing").prop("allowsFullSwipe", fullSwipe == FullSwipe::Allowed);
  for (auto& button : buttons) actions.child(std::move(button));
  return child(std::move(actions));
}

Node& Node::onDelete(std::function<void()> action) & {
  // The prop tells readers of the snapshot that the row can be deleted, and the handler does the
  // deleting; the two are set together.
  prop("deletable", true);
  return on(Action::Delete, [action = std::move(action)](const Value&) {
    if (action) action();
  });
}

Node& Node::navigationTitle(std::string title) & {
  extras().navigationTitle = std::move(title);
  return *this;
}

Node& Node::navigationBarTitleDisplayMode(TitleDisplayMode mode) & {
  // Kept twice, as the enum in the extras and as text in the props, so both must change together.
  extras().titleDisplayMode = mode;
  prop("titleDisplayMode", titleDisplayModeName(mode));
  return *this;
}

Node& Node::toolbar(std::vector<Node> items) & {
  for (auto& item : items) child(std::move(item));
  return *this;
}

Node& Node::searchable(Binding<std::string> text, std::optional<std::string> prompt) & {
  Node field(Kind::SearchField);
  // The field shows the text as it is at build time; later edits go back through SetText, which
  // ignores a value that is not a string. A missing prompt is stored as an explicit null.
  field.text(text.get()).prop("prompt", prompt ? Value(*prompt) : Value(nullptr));
  field.on(Action::SetText, [text](const Value& value) {
    if (value.is_string()) text.set(value.get<std::string>());
  });
  // Does nothing itself, but its presence makes accepts(Action::Submit) true for the field.
  field.on(Action::Submit, [](const Value&) {});
  return child(std::move(field));
}

Node& Node::sheet(Binding<bool> isPresented, std::function<Node()> content, std::vector<Detent> detents) & {
  // Only stores the content function; it is not called here, so the sheet's nodes are not built
  // yet.
  extras().sheets.push_back(detail::SheetSpec{std::move(isPresented), std::move(detents), std::move(content)});
  return *this;
}

Node& Node::alert(std::string title, Binding<bool> isPresented, std::vector<Node> content) & {
  extras().alerts.push_back(detail::AlertSpec{std::move(title), std::move(isPresented), std::move(content)});
  return *this;
}

Node& Node::primaryAction(std::function<void()> action) & {
  auto& extra = extras();
  // Creates the menu data only when absent, so an existing one is kept and just its action is
  // replaced.
  if (!extra.menu) extra.menu.emplace();
  extra.menu->primaryAction = std::move(action);
  return *this;
}

Node& Node::onAppear(std::function<void()> action) & {
  extras().onAppear.push_back(std::move(action));
  return *this;
}

Node& Node::onDisappear(std::function<void()> action) & {
  extras().onDisappear.push_back(std::move(action));
  return *this;
}

Node& Node::task(TaskBody body) & {
  // Bodies add up, so a node can carry several tasks.
  extras().tasks.push_back(std::move(body));
  return *this;
}

}  // namespace tarn::ui
