// Node: one element of the declarative view tree. A view is a function that returns a Node: a
// kind, its accessibility identifier and label, its text, its props (style and kind-specific
// values, as JSON), its children, the actions it accepts, and what the Host needs to keep it
// alive across rebuilds (identity, lifecycle hooks, presented sheets and alerts, ...).
//
// Nodes are plain move-friendly values built fresh at every rebuild; the free functions of
// Views.h make them and the modifiers below decorate them. Modifiers return the node itself, so
// they chain on temporaries without copying:
//
//     ui::VStack(ui::Text("Hello").font(ui::Font::body()),
//                ui::Button("Save", [weak] { ... }).id("save_button"))
//         .spacing(8).padding();
//
// Handlers run on the main queue, from the Host's event handling; they capture view models
// weakly (a released model makes the handler do nothing). A node is built on the main thread,
// inside a Host build (colours resolve for the build's scheme; see ColorScheme.h).
// UNSUPPORTED: sharing one Node between two parents (copy it instead; copies are deep).
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/ui/Action.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Kind.h"
#include "platform/ui/NavigationPath.h"
#include "platform/ui/Task.h"
#include "platform/ui/Value.h"

namespace tarn::ui {

class Node;
class Scope;

using ActionHandler = std::function<void(const Value& value)>;
using ComponentBody = std::function<Node(Scope& scope)>;
/// Draws a button's label for its pressed state (a button style).
using ButtonStyle = std::function<Node(Node label, bool isPressed)>;

enum class Detent { Medium, Large };
enum class TitleDisplayMode { Automatic, Inline, Large };
/// "automatic", "inline", "large": the snapshot's name of a title display mode.
const char* titleDisplayModeName(TitleDisplayMode mode);
enum class ToolbarPlacement { Automatic, TopBarLeading, TopBarTrailing, Principal, BottomBar, Keyboard };
enum class Axis { Horizontal, Vertical };
enum class Keyboard { Default, DecimalPad, NumberPad };
enum class SubmitLabel { Done, Return, Search, Go };
enum class ListStyle { Automatic, Plain, Sidebar, InsetGrouped };
enum class FullSwipe { Allowed, NotAllowed };
enum class SymbolRenderingMode { Monochrome, Hierarchical, Palette, Multicolor };
enum class ScrollIndicators { Shown, Hidden };

namespace detail {

struct ChangeHook {
  std::shared_ptr<const void> value;
  bool (*equal)(const void*, const void*) = nullptr;
  std::function<void(const void* old, const void* now)> fire;
};

struct SheetSpec {
  Binding<bool> isPresented;
  std::vector<Detent> detents;
  std::function<Node()> content;
};

struct AlertSpec {
  std::string title;
  Binding<bool> isPresented;
  std::vector<Node> content;  // text fields, optional buttons
};

struct FocusSpec {
  std::function<bool()> isFocused;
  std::function<void()> focus;
  std::function<void()> blur;
};

struct Destination {
  std::type_index type;
  std::function<Node(const PathValue&)> build;
};

struct NavigationSpec {
  std::optional<Binding<NavigationPath>> path;  // none: the stack keeps its own path
  std::vector<Destination> destinations;
};

struct TabSpec {
  Binding<int> selection;
};

struct MenuSpec {
  std::function<void()> primaryAction;  // empty: a tap opens the menu
};

struct SectionSpec {
  std::optional<Binding<bool>> isExpanded;  // none: not collapsible
};

/// What a component's body captured, as the bytes of its closure, so that the Host can tell that
/// a component its parent made again got the inputs it had before (see Host.h, "Reuse").
struct ComponentInputs {
  const std::type_info* type = nullptr;
  std::vector<unsigned char> bytes;

  bool operator==(const ComponentInputs& other) const { return *type == *other.type && bytes == other.bytes; }
};

/// What only some nodes carry; kept apart so that plain nodes stay small.
struct Extras {
  std::optional<std::string> identity;  // explicit identity
  int branch = -1;
  std::string componentType;
  ComponentBody component;
  std::optional<ComponentInputs> componentInputs;  // none: unknown, never the same as before
  bool isPlaceholder = false;

  std::vector<std::function<void()>> onAppear;
  std::vector<std::function<void()>> onDisappear;
  std::vector<ChangeHook> changes;
  std::vector<TaskBody> tasks;

  std::vector<SheetSpec> sheets;
  std::vector<AlertSpec> alerts;
  std::optional<FocusSpec> focus;
  std::function<void()> onSubmit;
  std::optional<PathValue> linkValue;
  std::optional<NavigationSpec> navigation;
  std::optional<TabSpec> tabs;
  std::optional<MenuSpec> menu;
  std::optional<SectionSpec> section;
  ButtonStyle buttonStyle;
  std::optional<std::string> navigationTitle;
  std::optional<TitleDisplayMode> titleDisplayMode;
};

}  // namespace detail

struct ActionSlot {
  Action action;
  ActionHandler handler;
};

// Chaining on temporaries: every modifier `Node& m(...) &` has this twin for rvalues.
#define TARN_UI_RVALUE_TWIN(name)                                     \
  template <class... Args>                                            \
  Node&& name(Args&&... args) && {                                    \
    this->name(std::forward<Args>(args)...);                          \
    return std::move(*this);                                          \
  }

class Node {
 public:
  explicit Node(Kind kind) : kind_(kind) {}
  Node(const Node& other);
  Node& operator=(const Node& other);
  Node(Node&&) noexcept = default;
  Node& operator=(Node&&) noexcept = default;
  ~Node();

  // ---- Reading (renderers, the Host, the test driver) ----
  Kind kind() const { return kind_; }
  const std::optional<std::string>& identifier() const { return id_; }
  const std::optional<std::string>& accessibilityLabel() const { return label_; }
  const std::optional<std::string>& textValue() const { return text_; }
  /// The props object, or null when the node has none.
  const Value& props() const { return props_; }
  /// The prop `name`, or null.
  const Value& prop(std::string_view name) const;
  const std::vector<Node>& children() const { return children_; }
  std::vector<Node>& mutableChildren() { return children_; }
  const std::vector<ActionSlot>& actions() const { return actions_; }
  bool accepts(Action action) const { return handler(action) != nullptr; }
  const ActionHandler* handler(Action action) const;
  /// The snapshot key; empty until the Host has built the node.
  const std::string& key() const { return key_; }
  std::uint64_t identityHash() const { return identityHash_; }

  // ---- Identity ----
  /// Gives the node an explicit identity among its siblings (rows: the row's id). State kept
  /// for the node follows this identity instead of the node's position.
  Node& identity(std::string value) &;
  TARN_UI_RVALUE_TWIN(identity)
  /// Marks which branch of a conditional this node is, so that the two sides of an if/else at
  /// one position have different identities (and different state).
  Node& branch(int index) &;
  TARN_UI_RVALUE_TWIN(branch)

  // ---- Accessibility and text ----
  Node& id(std::string accessibilityIdentifier) &;
  TARN_UI_RVALUE_TWIN(id)
  Node& label(std::string accessibilityLabel) &;
  TARN_UI_RVALUE_TWIN(label)
  Node& text(std::string text) &;
  TARN_UI_RVALUE_TWIN(text)

  // ---- Props and children ----
  Node& prop(std::string_view name, Value value) &;
  TARN_UI_RVALUE_TWIN(prop)
  Node& child(Node node) &;
  TARN_UI_RVALUE_TWIN(child)
  /// Adds (or replaces) the handler of `action`.
  Node& on(Action action, ActionHandler handler) &;
  TARN_UI_RVALUE_TWIN(on)

  // ---- Style ----
  Node& font(const Font& font) &;
  TARN_UI_RVALUE_TWIN(font)
  Node& foreground(const Color& color) &;
  TARN_UI_RVALUE_TWIN(foreground)
  Node& tint(const Color& color) &;
  TARN_UI_RVALUE_TWIN(tint)
  Node& background(const Color& color) &;
  TARN_UI_RVALUE_TWIN(background)
  /// The background reaches under every safe-area edge.
  Node& ignoresSafeArea() &;
  TARN_UI_RVALUE_TWIN(ignoresSafeArea)
  Node& opacity(double value) &;
  TARN_UI_RVALUE_TWIN(opacity)
  /// Adds `amount` (the platform's default when absent) on `edges`; padding adds up.
  Node& padding(Edges edges = Edges::All, std::optional<double> amount = std::nullopt) &;
  TARN_UI_RVALUE_TWIN(padding)
  Node& padding(double amount) & { return padding(Edges::All, amount); }
  Node& frame(const Frame& frame) &;
  TARN_UI_RVALUE_TWIN(frame)
  Node& offset(double x, double y) &;
  TARN_UI_RVALUE_TWIN(offset)
  Node& shadow(const Color& color, double radius, double x = 0, double y = 0) &;
  TARN_UI_RVALUE_TWIN(shadow)
  Node& lineLimit(int lines) &;
  TARN_UI_RVALUE_TWIN(lineLimit)
  Node& textAlignment(Alignment alignment) &;
  TARN_UI_RVALUE_TWIN(textAlignment)
  /// Stack spacing (VStack, HStack) in points.
  Node& spacing(double points) &;
  TARN_UI_RVALUE_TWIN(spacing)
  /// Stack alignment of the children.
  Node& alignment(Alignment alignment) &;
  TARN_UI_RVALUE_TWIN(alignment)
  /// The whole frame takes touches, not only the drawn parts.
  Node& contentShapeRectangle() &;
  TARN_UI_RVALUE_TWIN(contentShapeRectangle)
  Node& symbolRenderingMode(SymbolRenderingMode mode) &;
  TARN_UI_RVALUE_TWIN(symbolRenderingMode)
  Node& listRowBackground(const Color& color) &;
  TARN_UI_RVALUE_TWIN(listRowBackground)
  Node& listRowSeparatorHidden() &;
  TARN_UI_RVALUE_TWIN(listRowSeparatorHidden)
  Node& listStyle(ListStyle style) &;
  TARN_UI_RVALUE_TWIN(listStyle)
  Node& scrollContentBackgroundHidden() &;
  TARN_UI_RVALUE_TWIN(scrollContentBackgroundHidden)
  Node& disabled(bool isDisabled = true) &;
  TARN_UI_RVALUE_TWIN(disabled)

  // ---- Gestures ----
  /// Runs `action` on a tap. A node with both tap and long press runs exactly one per touch.
  Node& onTapGesture(std::function<void()> action) &;
  TARN_UI_RVALUE_TWIN(onTapGesture)
  Node& onLongPressGesture(std::function<void()> action) &;
  TARN_UI_RVALUE_TWIN(onLongPressGesture)
  /// Draws a Button's label through `style`, which sees the pressed state.
  Node& buttonStyle(ButtonStyle style) &;
  TARN_UI_RVALUE_TWIN(buttonStyle)

  // ---- Text fields ----
  Node& axis(Axis axis) &;
  TARN_UI_RVALUE_TWIN(axis)
  Node& keyboard(Keyboard keyboard) &;
  TARN_UI_RVALUE_TWIN(keyboard)
  Node& submitLabel(SubmitLabel label) &;
  TARN_UI_RVALUE_TWIN(submitLabel)
  /// Runs `action` when the keyboard's submit key is pressed in this field.
  Node& onSubmit(std::function<void()> action) &;
  TARN_UI_RVALUE_TWIN(onSubmit)
  /// Keyboard focus bound to an optional value: the field is focused while `binding` holds
  /// `value`; focusing writes `value`, losing the focus writes none.
  template <class F>
  Node& focused(Binding<std::optional<F>> binding, F value) & {
    detail::FocusSpec focusSpec;
    focusSpec.isFocused = [binding, value] { return binding.get() == std::optional<F>(value); };
    focusSpec.focus = [binding, value] { binding.set(value); };
    focusSpec.blur = [binding, value] {
      if (binding.get() == std::optional<F>(value)) binding.set(std::nullopt);
    };
    extras().focus = std::move(focusSpec);
    return *this;
  }
  template <class F>
  Node&& focused(Binding<std::optional<F>> binding, F value) && {
    this->focused(std::move(binding), std::move(value));
    return std::move(*this);
  }
  /// Keyboard focus bound to a flag.
  Node& focused(Binding<bool> isFocused) &;
  Node&& focused(Binding<bool> isFocused) && {
    this->focused(std::move(isFocused));
    return std::move(*this);
  }

  // ---- Lists ----
  /// Trailing swipe buttons of this row; a full swipe runs the first when allowed.
  Node& swipeActions(std::vector<Node> buttons, FullSwipe fullSwipe = FullSwipe::Allowed) &;
  Node&& swipeActions(std::vector<Node> buttons, FullSwipe fullSwipe = FullSwipe::Allowed) && {
    this->swipeActions(std::move(buttons), fullSwipe);
    return std::move(*this);
  }
  /// Makes this row deletable by the platform's swipe-to-delete; `action` deletes it.
  Node& onDelete(std::function<void()> action) &;
  TARN_UI_RVALUE_TWIN(onDelete)

  // ---- Navigation and presentation ----
  Node& navigationTitle(std::string title) &;
  TARN_UI_RVALUE_TWIN(navigationTitle)
  Node& navigationBarTitleDisplayMode(TitleDisplayMode mode) &;
  TARN_UI_RVALUE_TWIN(navigationBarTitleDisplayMode)
  /// Toolbar items (made with ToolbarItem()); the Host moves them into the navigation bar.
  Node& toolbar(std::vector<Node> items) &;
  Node&& toolbar(std::vector<Node> items) && { this->toolbar(std::move(items)); return std::move(*this); }
  /// A search field bound to `text`, shown in the navigation bar.
  Node& searchable(Binding<std::string> text, std::optional<std::string> prompt = std::nullopt) &;
  TARN_UI_RVALUE_TWIN(searchable)
  /// A destination of a NavigationStack node: screens for pushed values of type T.
  template <class T>
  Node& navigationDestination(std::function<Node(const T&)> build) & {
    auto& navigation = navigationSpec();
    navigation.destinations.push_back(detail::Destination{
        std::type_index(typeid(T)),
        [build = std::move(build)](const PathValue& value) { return build(*value.get<T>()); }});
    return *this;
  }
  template <class T>
  Node&& navigationDestination(std::function<Node(const T&)> build) && {
    this->template navigationDestination<T>(std::move(build));
    return std::move(*this);
  }
  /// A sheet presented while `isPresented` holds; `content` is built only then.
  Node& sheet(Binding<bool> isPresented, std::function<Node()> content,
              std::vector<Detent> detents = {Detent::Large}) &;
  Node&& sheet(Binding<bool> isPresented, std::function<Node()> content,
               std::vector<Detent> detents = {Detent::Large}) && {
    this->sheet(std::move(isPresented), std::move(content), std::move(detents));
    return std::move(*this);
  }
  /// An alert presented while `isPresented` holds; `content` holds its text fields (and
  /// buttons; without any, the default "OK" button closes it).
  Node& alert(std::string title, Binding<bool> isPresented, std::vector<Node> content = {}) &;
  Node&& alert(std::string title, Binding<bool> isPresented, std::vector<Node> content = {}) && {
    this->alert(std::move(title), std::move(isPresented), std::move(content));
    return std::move(*this);
  }
  /// A menu's primary action: a tap runs it and a long press opens the menu.
  Node& primaryAction(std::function<void()> action) &;
  TARN_UI_RVALUE_TWIN(primaryAction)

  // ---- Lifecycle ----
  /// Runs when this identity enters the displayed tree (never on a mere rebuild).
  Node& onAppear(std::function<void()> action) &;
  TARN_UI_RVALUE_TWIN(onAppear)
  /// Runs when this identity leaves the displayed tree.
  Node& onDisappear(std::function<void()> action) &;
  TARN_UI_RVALUE_TWIN(onDisappear)
  /// Runs `action(old, new)` after a rebuild in which `value` differs (by ==) from its value
  /// at the previous rebuild of this identity; never for the first value.
  template <class T>
  Node& onChange(T value, std::type_identity_t<std::function<void(const T& old, const T& now)>> action) & {
    detail::ChangeHook hook;
    hook.value = std::make_shared<const T>(std::move(value));
    hook.equal = [](const void* a, const void* b) {
      return *static_cast<const T*>(a) == *static_cast<const T*>(b);
    };
    hook.fire = [action = std::move(action)](const void* old, const void* now) {
      action(*static_cast<const T*>(old), *static_cast<const T*>(now));
    };
    extras().changes.push_back(std::move(hook));
    return *this;
  }
  template <class T>
  Node&& onChange(T value, std::type_identity_t<std::function<void(const T& old, const T& now)>> action) && {
    this->template onChange<T>(std::move(value), std::move(action));
    return std::move(*this);
  }
  /// Starts `body` when this identity appears and cancels it when it disappears.
  Node& task(TaskBody body) &;
  TARN_UI_RVALUE_TWIN(task)

  // ---- Used by Views.h and the Host ----
  detail::Extras& extras();
  const detail::Extras* extrasIfAny() const { return extras_.get(); }
  detail::NavigationSpec& navigationSpec();
  void setKey(std::string key, std::uint64_t hash) { key_ = std::move(key); identityHash_ = hash; }
  void removeAction(Action action);
  Value& mutableProps() { return props_; }

 private:
  Kind kind_;
  std::optional<std::string> id_;
  std::optional<std::string> label_;
  std::optional<std::string> text_;
  Value props_;  // null until the first prop (saves an allocation per plain node)
  std::vector<ActionSlot> actions_;
  std::vector<Node> children_;
  std::unique_ptr<detail::Extras> extras_;
  std::string key_;
  std::uint64_t identityHash_ = 0;
};

}  // namespace tarn::ui
