#include "platform/ui/Host.h"

#include <algorithm>
#include <cassert>

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/reactive/ChangeTracker.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Views.h"

namespace tarn::ui {

namespace {

constexpr int kMaxPasses = 100;

std::uint64_t finish(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  x ^= x >> 31;
  return x;
}

std::uint64_t mix(std::uint64_t seed, std::uint64_t value) {
  return finish(seed ^ (value + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2)));
}

std::uint64_t hashText(std::string_view text) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

constexpr std::uint64_t kRootIdentity = 0x7A11'0000'0000'0001ULL;
constexpr std::uint64_t kExplicit = 0x1D;
constexpr std::uint64_t kEntry = 0xE1;
constexpr std::uint64_t kBar = 0xBA;
constexpr std::uint64_t kSheet = 0x5E;
constexpr std::uint64_t kAlert = 0xA1;
constexpr std::uint64_t kNested = 0xC0;

/// The identity of `child` at `index` under `parent`.
std::uint64_t childIdentity(std::uint64_t parent, std::size_t index, const Node& child) {
  const auto* extras = child.extrasIfAny();
  if (extras && extras->identity) return mix(mix(parent, kExplicit), hashText(*extras->identity));
  std::uint64_t hash = mix(parent, index);
  hash = mix(hash, static_cast<std::uint64_t>(child.kind()) + 1);
  if (extras) {
    if (!extras->componentType.empty()) hash = mix(hash, hashText(extras->componentType));
    if (extras->branch >= 0) hash = mix(hash, 0xB0 + static_cast<std::uint64_t>(extras->branch));
  }
  return hash;
}

std::uint64_t entryIdentity(std::uint64_t stack, std::size_t index, const PathValue& value) {
  return mix(mix(mix(stack, kEntry), index), hashText(value.typeName()));
}

std::string keyText(std::uint64_t identity) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string key(16, '0');
  for (int index = 15; index >= 0; --index, identity >>= 4) key[static_cast<std::size_t>(index)] = kDigits[identity & 15];
  return key;
}

bool isPlaceholder(const Node& node) {
  const auto* extras = node.extrasIfAny();
  return extras && extras->isPlaceholder;
}

/// Copies the modifiers a component node carried onto the node its body returned.
void mergeWrapper(Node& result, Node& wrapper) {
  if (wrapper.identifier()) result.id(*wrapper.identifier());
  if (wrapper.accessibilityLabel()) result.label(*wrapper.accessibilityLabel());
  if (wrapper.textValue() && !result.textValue()) result.text(*wrapper.textValue());
  if (wrapper.props().is_object()) {
    for (auto it = wrapper.props().begin(); it != wrapper.props().end(); ++it) result.prop(it.key(), it.value());
  }
  for (const auto& slot : wrapper.actions()) result.on(slot.action, slot.handler);
  for (auto& child : wrapper.mutableChildren()) result.child(std::move(child));
  const auto* from = wrapper.extrasIfAny();
  if (!from) return;
  auto& source = wrapper.extras();
  auto& target = result.extras();
  for (auto& hook : source.onAppear) target.onAppear.push_back(std::move(hook));
  for (auto& hook : source.onDisappear) target.onDisappear.push_back(std::move(hook));
  for (auto& hook : source.changes) target.changes.push_back(std::move(hook));
  for (auto& body : source.tasks) target.tasks.push_back(std::move(body));
  for (auto& sheet : source.sheets) target.sheets.push_back(std::move(sheet));
  for (auto& alert : source.alerts) target.alerts.push_back(std::move(alert));
  if (source.focus) target.focus = std::move(source.focus);
  if (source.onSubmit) target.onSubmit = std::move(source.onSubmit);
  if (source.buttonStyle) target.buttonStyle = std::move(source.buttonStyle);
  if (source.menu) target.menu = std::move(source.menu);
  if (source.navigationTitle) target.navigationTitle = std::move(source.navigationTitle);
  if (source.titleDisplayMode) target.titleDisplayMode = source.titleDisplayMode;
  if (source.navigation) {
    auto& navigation = result.navigationSpec();
    if (source.navigation->path) navigation.path = std::move(source.navigation->path);
    for (auto& destination : source.navigation->destinations) navigation.destinations.push_back(std::move(destination));
  }
}

/// Moves the toolbar items and search fields of a screen out of it, in tree order, without
/// entering nested stacks or presentations.
void hoistBarItems(Node& node, std::vector<Node>& items, std::optional<std::string>& title,
                   std::optional<TitleDisplayMode>& mode) {
  if (const auto* extras = node.extrasIfAny()) {
    if (!title && extras->navigationTitle) title = extras->navigationTitle;
    if (!mode && extras->titleDisplayMode) mode = extras->titleDisplayMode;
  }
  auto& children = node.mutableChildren();
  for (auto it = children.begin(); it != children.end();) {
    const Kind kind = it->kind();
    if (kind == Kind::ToolbarItem || kind == Kind::SearchField) {
      items.push_back(std::move(*it));
      it = children.erase(it);
      continue;
    }
    if (kind != Kind::NavigationStack && kind != Kind::Sheet && kind != Kind::Alert) {
      hoistBarItems(*it, items, title, mode);
    }
    ++it;
  }
}

const char* detentName(Detent detent) {
  switch (detent) {
    case Detent::Medium: return "medium";
    case Detent::Large: return "large";
  }
  return "large";
}

/// Whether `value` has the shape `action` takes (see docs/ui-snapshot.md).
bool valueFits(Action action, const Value& value) {
  switch (action) {
    case Action::Tap:
    case Action::LongPress:
    case Action::Submit:
    case Action::Focus:
    case Action::Blur:
    case Action::Delete:
    case Action::Back:
    case Action::Dismiss:
    case Action::Confirm:
      return true;
    case Action::Press:
    case Action::SetExpanded:
      return value.is_boolean();
    case Action::SetText:
    case Action::OpenLink:
      return value.is_string();
    case Action::Toggle:
      return value.is_boolean() || value.is_null();
    case Action::Select:
      return value.is_number_integer();
    case Action::Swipe:
      return value.is_string() && (value == "reveal" || value == "full" || value == "close");
  }
  return false;
}

}  // namespace

struct Host::StackContext {
  Binding<NavigationPath> path;
};

Host::Host(ComponentBody root) : root_(std::move(root)) {}

Host::~Host() {
  afterJob_.cancel();
  // Running tasks are dropped, not cancelled: their bodies do not resume after the Host is gone.
}

void Host::start() {
  assert(mainQueue().isCurrent() && "the Host lives on the main queue");
  assert(!isStarted_ && "Host started twice");
  isStarted_ = true;
  afterJob_ = mainQueue().observeAfterEachJob([this] { flush(); });
  needsRebuild_ = true;
  flush();
}

void Host::setColorScheme(ColorScheme scheme) {
  if (scheme == scheme_) return;
  scheme_ = scheme;
  needsRebuild_ = true;
  ChangeTracker::noteChange();
}

void Host::openUrl(const std::string& url) {
  if (urlHandler_) urlHandler_(url);
  else log::console("ui: open " + url);
}

Value Host::snapshot() const { return makeSnapshot(tree_, version_); }

Registration Host::addRenderer(Renderer renderer) {
  auto shared = std::make_shared<Renderer>(std::move(renderer));
  renderers_.push_back(shared);
  if (isStarted_) (*shared)(snapshot());
  return Registration([this, weak = std::weak_ptr<Renderer>(shared)] {
    auto live = weak.lock();
    std::erase(renderers_, live);
  });
}

const Node* Host::findByKey(std::string_view key) const {
  auto found = byKey_.find(key);
  return found == byKey_.end() ? nullptr : found->second;
}

bool Host::dispatch(std::string_view key, Action action, const Value& value) {
  assert(mainQueue().isCurrent() && "events reach the Host on the main queue");
  const Node* node = findByKey(key);
  if (!node) {
    log::console("ui: dropped event " + std::string(actionName(action)) + " for unknown key " + std::string(key));
    return false;
  }
  const ActionHandler* handler = node->handler(action);
  if (!handler) {
    log::console("ui: dropped event " + std::string(actionName(action)) + " not accepted by " +
                 std::string(kindName(node->kind())) + " " + std::string(key));
    return false;
  }
  if (!valueFits(action, value)) {
    log::console("ui: dropped event " + std::string(actionName(action)) + " with a bad value for " + std::string(key));
    return false;
  }
  // A copy: the handler may rebuild the tree (and so destroy the node) while it runs.
  ActionHandler run = *handler;
  run(value);
  return true;
}

bool Host::dispatch(const Event& event) { return dispatch(event.key, event.action, event.value); }

void Host::flush() {
  if (!isStarted_ || isFlushing_) return;
  isFlushing_ = true;
  // A body or hook that throws leaves through here; the next job's flush must still run.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{isFlushing_};
  bool rebuilt = false;
  int passes = 0;
  while (needsRebuild_ || ChangeTracker::generation() != seenGeneration_) {
    if (passes == kMaxPasses) {
      log::console("ui: the tree kept changing after 100 rebuilds; stopped rebuilding for this job");
      seenGeneration_ = ChangeTracker::generation();
      needsRebuild_ = false;
      break;
    }
    ++passes;
    needsRebuild_ = false;
    seenGeneration_ = ChangeTracker::generation();
    rebuild();
    rebuilt = true;
  }
  isFlushing_ = false;
  if (rebuilt) publish();
}

void Host::publish() {
  ++version_;
  // Renderers may remove themselves while being called: iterate copies.
  if (!renderers_.empty()) {
    const Value document = snapshot();
    auto renderers = renderers_;
    for (auto& renderer : renderers) (*renderer)(document);
  }
  if (!textRenderers_.empty()) {
    auto text = std::make_shared<const std::string>(snapshotText(tree_, version_));
    auto renderers = textRenderers_;
    for (auto& renderer : renderers) (*renderer)(version_, text);
  }
}

Registration Host::addTextRenderer(TextRenderer renderer) {
  auto shared = std::make_shared<TextRenderer>(std::move(renderer));
  textRenderers_.push_back(shared);
  if (isStarted_) (*shared)(version_, std::make_shared<const std::string>(snapshotText(tree_, version_)));
  return Registration([this, weak = std::weak_ptr<TextRenderer>(shared)] {
    auto live = weak.lock();
    std::erase(textRenderers_, live);
  });
}

detail::IdentityState& Host::stateFor(std::uint64_t identity) {
  auto [it, isNew] = states_.try_emplace(identity);
  if (isNew) it->second.ancestors = ancestors_;
  it->second.lastSeenBuild = buildNumber_;
  return it->second;
}

void Host::rebuild() {
  ++buildNumber_;
  ++buildCount_;
  const std::size_t lastSize = byKey_.size();
  usedIdentities_.clear();
  usedIdentities_.reserve(lastSize + lastSize / 4);
  retained_.clear();
  building_.clear();
  changesBuilding_.clear();
  ancestors_.clear();
  stack_ = nullptr;
  menuClosers_.clear();

  Node root = Component("Root", root_);
  {
    ColorSchemeScope scheme(scheme_);
    buildNode(root, kRootIdentity);
  }
  byKey_.clear();
  byKey_.reserve(usedIdentities_.size());
  Node previous = std::move(tree_);
  tree_ = std::move(root);
  indexTree(tree_);
  std::vector<LifecycleEntry> entries = std::move(building_);
  std::vector<ChangeRecord> changes = std::move(changesBuilding_);
  building_.clear();
  changesBuilding_.clear();
  runLifecycle(std::move(entries), std::move(changes));
  // `previous` (and the closures of the old tree) goes here, after its disappear hooks ran.
}

void Host::indexTree(Node& node) {
  if (!node.key().empty()) byKey_.emplace(node.key(), &node);
  for (auto& child : node.mutableChildren()) indexTree(child);
}

void Host::assignKey(Node& node, std::uint64_t& identity) {
  if (!usedIdentities_.insert(identity).second) {
    // Two siblings with one explicit identity: keep them apart, and say so once.
    if (warnedIdentities_.insert(identity).second) {
      log::console("ui: two nodes share the identity " + keyText(identity) + " (" +
                   std::string(kindName(node.kind())) + "); give rows distinct identities");
    }
    std::uint64_t next = identity;
    do {
      next = mix(next, 0xD0);
    } while (!usedIdentities_.insert(next).second);
    identity = next;
  }
  node.setKey(keyText(identity), identity);
}

void Host::buildNode(Node& node, std::uint64_t identity) {
  // Components: run the body with this identity's scope; the result takes the node's place.
  while (node.extrasIfAny() && node.extrasIfAny()->component) {
    auto& extras = node.extras();
    ComponentBody body = std::move(extras.component);
    extras.component = nullptr;
    extras.componentType.clear();
    Node wrapper = std::move(node);
    Node result = [&] {
      Scope scope(*this, stateFor(identity), identity, environment_);
      return body(scope);
    }();
    mergeWrapper(result, wrapper);
    node = std::move(result);
    // What a body returns stands in its component's place: a nested component, or one side of a
    // conditional, gets an identity of its own below the component's.
    const auto* inner = node.extrasIfAny();
    if (inner && inner->component) {
      identity = childIdentity(mix(identity, kNested), 0, node);
    } else if (inner && inner->branch >= 0) {
      identity = mix(identity, 0xB0 + static_cast<std::uint64_t>(inner->branch));
    }
  }
  assignKey(node, identity);
  ancestors_.push_back(identity);

  switch (node.kind()) {
    case Kind::NavigationStack:
      buildStack(node, identity);
      break;
    case Kind::TabView:
      buildTabs(node, identity);
      break;
    case Kind::Menu:
      buildMenu(node, identity);
      break;
    case Kind::Section:
      buildSection(node, identity);
      break;
    case Kind::Button:
      if (node.extrasIfAny() && node.extrasIfAny()->buttonStyle) buildButtonStyle(node, identity);
      buildChildren(node, identity);
      break;
    case Kind::TextField:
      buildTextField(node, identity);
      buildChildren(node, identity);
      break;
    case Kind::Text:
      if (node.accepts(Action::OpenLink)) {
        node.on(Action::OpenLink, [this](const Value& url) { openUrl(url.get<std::string>()); });
      }
      buildChildren(node, identity);
      break;
    case Kind::NavigationLink:
      if (stack_) {
        Binding<NavigationPath> path = stack_->path;
        PathValue value = *node.extras().linkValue;
        node.on(Action::Tap, [path, value](const Value&) {
          NavigationPath next = path.get();
          next.append(value);
          path.set(std::move(next));
        });
      } else {
        log::console("ui: a navigation link outside any navigation stack does nothing");
      }
      buildChildren(node, identity);
      break;
    case Kind::VStack: case Kind::HStack: case Kind::ZStack: case Kind::Group: case Kind::Spacer:
    case Kind::ScrollView: case Kind::Grid: case Kind::Image: case Kind::Label: case Kind::Toggle:
    case Kind::Picker: case Kind::Segment: case Kind::MenuLabel: case Kind::List:
    case Kind::SectionHeader: case Kind::SwipeActions: case Kind::NavigationBar:
    case Kind::ToolbarItem: case Kind::SearchField: case Kind::Tab: case Kind::Sheet:
    case Kind::Alert: case Kind::Chart:
      buildChildren(node, identity);
      break;
  }

  // A row with trailing swipe actions.
  for (const auto& child : node.children()) {
    if (child.kind() == Kind::SwipeActions) {
      buildSwipeRow(node, identity);
      break;
    }
  }

  attachPresentations(node, identity);

  if (const auto* extras = node.extrasIfAny()) {
    if (!extras->onAppear.empty() || !extras->onDisappear.empty() || !extras->tasks.empty()) {
      LifecycleEntry entry;
      entry.identity = identity;
      entry.onAppear = extras->onAppear;
      entry.onDisappear = extras->onDisappear;
      entry.taskBodies = extras->tasks;
      building_.push_back(std::move(entry));
    }
    if (!extras->changes.empty()) changesBuilding_.push_back(ChangeRecord{identity, extras->changes});
  }
  ancestors_.pop_back();
}

void Host::buildChildren(Node& node, std::uint64_t identity) {
  auto& children = node.mutableChildren();
  for (std::size_t index = 0; index < children.size(); ++index) {
    if (isPlaceholder(children[index])) continue;
    buildNode(children[index], childIdentity(identity, index, children[index]));
  }
  std::erase_if(children, isPlaceholder);
}

void Host::buildStack(Node& node, std::uint64_t identity) {
  auto& navigation = node.navigationSpec();
  Binding<NavigationPath> path = navigation.path ? *navigation.path : hostState<NavigationPath>(identity, "ui.path", {});
  const NavigationPath current = path.get();
  const auto destinations = navigation.destinations;
  auto& children = node.mutableChildren();
  assert(!children.empty() && "a navigation stack needs a root view");
  Node root = children.empty() ? Node(Kind::Group) : std::move(children.front());
  children.clear();

  const std::uint64_t rootIdentity = childIdentity(identity, 0, root);
  Node content{Kind::Group};
  std::uint64_t contentIdentity = rootIdentity;
  if (current.isEmpty()) {
    content = std::move(root);
  } else {
    retained_.insert(rootIdentity);
    for (std::size_t index = 0; index + 1 < current.count(); ++index) {
      retained_.insert(entryIdentity(identity, index, current[index]));
    }
    const PathValue& top = current[current.count() - 1];
    contentIdentity = entryIdentity(identity, current.count() - 1, top);
    auto destination = std::find_if(destinations.begin(), destinations.end(),
                                    [&](const detail::Destination& d) { return d.type == top.type(); });
    if (destination != destinations.end()) {
      content = destination->build(top);
    } else if (warnedIdentities_.insert(contentIdentity).second) {
      log::console("ui: no navigation destination for " + top.typeName() + "; the screen shows nothing");
    }
  }

  StackContext context{path};
  StackContext* outer = std::exchange(stack_, &context);
  auto closers = std::exchange(menuClosers_, {});
  buildNode(content, contentIdentity);
  menuClosers_ = std::move(closers);
  stack_ = outer;

  std::vector<Node> items;
  std::optional<std::string> title;
  std::optional<TitleDisplayMode> mode;
  hoistBarItems(content, items, title, mode);

  Node bar(Kind::NavigationBar);
  bar.prop("title", title ? Value(*title) : Value(nullptr));
  bar.prop("titleDisplayMode", titleDisplayModeName(mode.value_or(TitleDisplayMode::Automatic)));
  bar.prop("canGoBack", !current.isEmpty());
  if (!current.isEmpty()) {
    bar.on(Action::Back, [path](const Value&) {
      NavigationPath next = path.get();
      next.removeLast();
      path.set(std::move(next));
    });
  }
  bar.mutableChildren() = std::move(items);
  std::uint64_t barIdentity = mix(identity, kBar);
  assignKey(bar, barIdentity);

  node.prop("depth", current.count());
  children.push_back(std::move(bar));
  children.push_back(std::move(content));
}

void Host::buildTabs(Node& node, std::uint64_t identity) {
  const Binding<int> selection = node.extras().tabs->selection;
  const int selected = selection.get();
  auto& tabs = node.mutableChildren();
  Value selectedIndex = nullptr;
  std::vector<int> tags;
  for (std::size_t index = 0; index < tabs.size(); ++index) {
    Node& tab = tabs[index];
    const int tag = tab.prop("tag").get<int>();
    tags.push_back(tag);
    const bool isSelected = tag == selected;
    if (isSelected) selectedIndex = index;
    const std::uint64_t tabIdentity = childIdentity(identity, index, tab);
    if (!isSelected && !tab.children().empty()) {
      retained_.insert(childIdentity(tabIdentity, 0, tab.children().front()));
      tab.mutableChildren().clear();
    }
    tab.prop("selected", isSelected);
    tab.on(Action::Tap, [selection, tag](const Value&) { selection.set(tag); });
  }
  node.prop("selectedIndex", selectedIndex);
  node.on(Action::Select, [selection, tags](const Value& value) {
    const auto index = value.get<long long>();
    if (index >= 0 && static_cast<std::size_t>(index) < tags.size()) selection.set(tags[static_cast<std::size_t>(index)]);
  });
  buildChildren(node, identity);
}

void Host::buildMenu(Node& node, std::uint64_t identity) {
  const Binding<bool> isOpen = hostState<bool>(identity, "ui.open", false);
  std::function<void()> primary;
  if (const auto* extras = node.extrasIfAny(); extras && extras->menu) primary = extras->menu->primaryAction;
  node.prop("open", isOpen.get()).prop("hasPrimaryAction", static_cast<bool>(primary));
  if (primary) {
    node.on(Action::Tap, [primary](const Value&) { primary(); });
  } else {
    node.on(Action::Tap, [isOpen](const Value&) { isOpen.set(true); });
  }
  node.on(Action::LongPress, [isOpen](const Value&) { isOpen.set(true); });
  node.on(Action::Dismiss, [isOpen](const Value&) { isOpen.set(false); });

  // Choosing an entry closes this menu and every menu it sits in, then runs the entry.
  menuClosers_.push_back([isOpen] { isOpen.set(false); });
  const auto closers = menuClosers_;
  for (auto& entry : node.mutableChildren()) {
    if (entry.kind() != Kind::Button) continue;
    const ActionHandler* tap = entry.handler(Action::Tap);
    ActionHandler original = tap ? *tap : ActionHandler();
    entry.on(Action::Tap, [closers, original](const Value& value) {
      for (const auto& close : closers) close();
      if (original) original(value);
    });
  }
  buildChildren(node, identity);
  menuClosers_.pop_back();
}

void Host::buildSection(Node& node, std::uint64_t identity) {
  const auto& sectionSpec = node.extras().section;
  if (sectionSpec && sectionSpec->isExpanded) {
    const Binding<bool> isExpanded = *sectionSpec->isExpanded;
    const bool expanded = isExpanded.get();
    node.prop("collapsible", true).prop("expanded", expanded);
    node.on(Action::SetExpanded, [isExpanded](const Value& value) { isExpanded.set(value.get<bool>()); });
    if (!expanded) {
      std::erase_if(node.mutableChildren(), [](const Node& child) { return child.kind() != Kind::SectionHeader; });
    }
  } else {
    node.prop("collapsible", false).prop("expanded", true);
  }
  buildChildren(node, identity);
}

void Host::buildButtonStyle(Node& node, std::uint64_t identity) {
  const Binding<bool> isPressed = hostState<bool>(identity, "ui.pressed", false);
  const bool pressed = isPressed.get();
  Node label = detail::container(Kind::Group, std::move(node.mutableChildren()));
  node.mutableChildren().clear();
  node.child(node.extras().buttonStyle(std::move(label), pressed));
  node.prop("pressed", pressed);
  node.on(Action::Press, [isPressed](const Value& value) { isPressed.set(value.get<bool>()); });
  // Lifting the finger after a tap leaves the button up.
  if (const ActionHandler* tap = node.handler(Action::Tap)) {
    ActionHandler original = *tap;
    node.on(Action::Tap, [isPressed, original](const Value& value) {
      if (isPressed.get()) isPressed.set(false);
      original(value);
    });
  }
}

void Host::buildTextField(Node& node, std::uint64_t identity) {
  auto& extras = node.extras();
  if (!extras.focus) {
    const Binding<bool> isFocused = hostState<bool>(identity, "ui.focused", false);
    extras.focus = detail::FocusSpec{[isFocused] { return isFocused.get(); }, [isFocused] { isFocused.set(true); },
                                     [isFocused] { isFocused.set(false); }};
  }
  const detail::FocusSpec focus = *extras.focus;
  const bool isMultiline = node.prop("axis") == "vertical";
  node.prop("focused", focus.isFocused());
  const std::string key = node.key();
  node.on(Action::Focus, [this, focus, key](const Value&) {
    // One field has the keyboard at a time: others give it up first.
    blurFocusedFields(tree_, key);
    if (!focus.isFocused()) focus.focus();
  });
  node.on(Action::Blur, [focus](const Value&) { focus.blur(); });
  std::function<void()> submit = extras.onSubmit;
  node.on(Action::Submit, [submit, focus, isMultiline](const Value&) {
    if (submit) submit();
    // A single-line field ends editing on submit; a growing one keeps the keyboard.
    if (!isMultiline) focus.blur();
  });
}

void Host::blurFocusedFields(const Node& within, std::string_view exceptKey) {
  std::vector<ActionHandler> blurs;
  std::vector<const Node*> pending{&within};
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    if (node->kind() == Kind::TextField && node->key() != exceptKey && node->prop("focused") == true) {
      if (const ActionHandler* blur = node->handler(Action::Blur)) blurs.push_back(*blur);
    }
    for (const auto& child : node->children()) pending.push_back(&child);
  }
  for (const auto& blur : blurs) blur(nullptr);
}

void Host::buildSwipeRow(Node& node, std::uint64_t identity) {
  const Binding<bool> isRevealed = hostState<bool>(identity, "ui.revealed", false);
  Node* actions = nullptr;
  for (auto& child : node.mutableChildren())
    if (child.kind() == Kind::SwipeActions) actions = &child;
  actions->prop("revealed", isRevealed.get());
  const bool allowsFullSwipe = actions->prop("allowsFullSwipe") == true;
  ActionHandler first;
  for (auto& button : actions->mutableChildren()) {
    const ActionHandler* tap = button.handler(Action::Tap);
    ActionHandler original = tap ? *tap : ActionHandler();
    if (!first) first = original;
    // A tapped swipe button runs and the row closes.
    button.on(Action::Tap, [isRevealed, original](const Value& value) {
      isRevealed.set(false);
      if (original) original(value);
    });
  }
  node.on(Action::Swipe, [isRevealed, allowsFullSwipe, first](const Value& value) {
    if (value == "reveal") {
      isRevealed.set(true);
    } else if (value == "close") {
      isRevealed.set(false);
    } else if (allowsFullSwipe && first) {
      isRevealed.set(false);
      first(nullptr);
    } else {
      isRevealed.set(true);
    }
  });
}

void Host::attachPresentations(Node& node, std::uint64_t identity) {
  auto* extras = node.extrasIfAny() ? &node.extras() : nullptr;
  if (!extras) return;
  const auto sheets = extras->sheets;
  const auto alerts = extras->alerts;
  for (std::size_t index = 0; index < sheets.size(); ++index) {
    const auto& sheetSpec = sheets[index];
    if (!sheetSpec.isPresented.get()) continue;
    Node sheet(Kind::Sheet);
    Value detents = Value::array();
    for (Detent detent : sheetSpec.detents) detents.push_back(detentName(detent));
    sheet.prop("detents", std::move(detents));
    sheet.child(sheetSpec.content());
    std::uint64_t sheetIdentity = mix(mix(identity, kSheet), index);
    const Binding<bool> isPresented = sheetSpec.isPresented;
    // The key is known only after building; the handler finds the sheet through it.
    auto sheetKey = std::make_shared<std::string>();
    sheet.on(Action::Dismiss, [this, isPresented, sheetKey](const Value&) {
      // A field still being edited in the sheet commits before the sheet goes.
      if (const Node* live = findByKey(*sheetKey)) {
        blurFocusedFields(*live, "");
        flush();
      }
      isPresented.set(false);
    });
    // A sheet's content stands outside the presenter's navigation stack and menus.
    StackContext* outer = std::exchange(stack_, nullptr);
    auto closers = std::exchange(menuClosers_, {});
    buildNode(sheet, sheetIdentity);
    menuClosers_ = std::move(closers);
    stack_ = outer;
    *sheetKey = sheet.key();
    node.child(std::move(sheet));
  }
  for (std::size_t index = 0; index < alerts.size(); ++index) {
    const auto& alertSpec = alerts[index];
    if (!alertSpec.isPresented.get()) continue;
    Node alert(Kind::Alert);
    alert.prop("title", alertSpec.title);
    const Binding<bool> isPresented = alertSpec.isPresented;
    bool hasButton = false;
    for (const auto& part : alertSpec.content) {
      if (part.kind() == Kind::Button) hasButton = true;
      alert.child(part);
    }
    // Every button of an alert closes it.
    for (auto& part : alert.mutableChildren()) {
      if (part.kind() != Kind::Button) continue;
      const ActionHandler* tap = part.handler(Action::Tap);
      ActionHandler original = tap ? *tap : ActionHandler();
      part.on(Action::Tap, [isPresented, original](const Value& value) {
        if (original) original(value);
        isPresented.set(false);
      });
    }
    if (!hasButton) alert.child(Button("OK", [isPresented] { isPresented.set(false); }));
    ActionHandler confirm;
    for (const auto& part : alert.children())
      if (part.kind() == Kind::Button && !confirm) confirm = *part.handler(Action::Tap);
    alert.on(Action::Confirm, confirm);
    std::uint64_t alertIdentity = mix(mix(identity, kAlert), index);
    buildNode(alert, alertIdentity);
    node.child(std::move(alert));
  }
}

void Host::runLifecycle(std::vector<LifecycleEntry> entries, std::vector<ChangeRecord> changes) {
  std::unordered_map<std::uint64_t, LifecycleEntry*> previous;
  for (auto& entry : lifecycle_) previous.emplace(entry.identity, &entry);
  std::unordered_set<std::uint64_t> current;
  for (const auto& entry : entries) current.insert(entry.identity);

  // 1. Disappear: identities that left the displayed tree, children before their parents.
  std::vector<std::function<void()>> disappearing;
  for (auto it = lifecycle_.rbegin(); it != lifecycle_.rend(); ++it) {
    if (current.count(it->identity)) continue;
    for (auto& task : it->tasks) task->cancel();
    for (auto& hook : it->onDisappear) disappearing.push_back(hook);
  }
  // 2. Carry running tasks over to identities that stay.
  std::vector<LifecycleEntry*> appearing;
  for (auto& entry : entries) {
    auto found = previous.find(entry.identity);
    if (found != previous.end()) {
      entry.tasks = std::move(found->second->tasks);
    } else {
      appearing.push_back(&entry);
    }
  }
  lifecycle_ = std::move(entries);
  for (auto& hook : disappearing)
    if (hook) hook();

  // 3. Release what left the tree (owned view models first, before anything appears).
  sweepState();

  // 4. Appear, in tree order; tasks start.
  std::vector<std::uint64_t> appearingIdentities;
  for (auto* entry : appearing) appearingIdentities.push_back(entry->identity);
  for (std::uint64_t identityValue : appearingIdentities) {
    auto entry = std::find_if(lifecycle_.begin(), lifecycle_.end(),
                              [&](const LifecycleEntry& e) { return e.identity == identityValue; });
    if (entry == lifecycle_.end()) continue;
    const auto hooks = entry->onAppear;
    const auto bodies = entry->taskBodies;
    for (const auto& hook : hooks)
      if (hook) hook();
    std::vector<std::shared_ptr<TaskRun>> started;
    for (const auto& body : bodies) started.push_back(TaskRun::start(body));
    // Look the entry up again: a hook cannot change lifecycle_, but stay safe against it.
    entry = std::find_if(lifecycle_.begin(), lifecycle_.end(),
                         [&](const LifecycleEntry& e) { return e.identity == identityValue; });
    if (entry != lifecycle_.end()) {
      for (auto& run : started) entry->tasks.push_back(std::move(run));
    }
  }

  // 5. Change hooks: values that differ from the previous build of the same identity.
  std::vector<std::function<void()>> firing;
  std::unordered_map<std::uint64_t, std::vector<std::shared_ptr<const void>>> values;
  for (auto& record : changes) {
    auto& stored = values[record.identity];
    auto old = changeValues_.find(record.identity);
    for (std::size_t index = 0; index < record.hooks.size(); ++index) {
      const auto& hook = record.hooks[index];
      stored.push_back(hook.value);
      if (old == changeValues_.end() || index >= old->second.size()) continue;
      const auto& before = old->second[index];
      if (!hook.equal(before.get(), hook.value.get())) {
        firing.push_back([fire = hook.fire, before, now = hook.value] { fire(before.get(), now.get()); });
      }
    }
  }
  changeValues_ = std::move(values);
  for (auto& fire : firing) fire();
}

void Host::sweepState() {
  std::vector<std::uint64_t> leaving;
  for (const auto& [identity, state] : states_) {
    if (state.lastSeenBuild == buildNumber_) continue;
    bool isRetained = retained_.count(identity) > 0;
    for (std::uint64_t ancestor : state.ancestors) {
      if (isRetained) break;
      isRetained = retained_.count(ancestor) > 0;
    }
    if (isRetained) {
      // Hidden content stays; so do the retaining ancestors' records for the next build.
      continue;
    }
    leaving.push_back(identity);
  }
  // Deepest first, so that a parent's model outlives its children's.
  std::sort(leaving.begin(), leaving.end(), [this](std::uint64_t a, std::uint64_t b) {
    return states_[a].ancestors.size() > states_[b].ancestors.size();
  });
  for (std::uint64_t identity : leaving) {
    auto node = states_.extract(identity);
    auto& slots = node.mapped().slots;
    while (!slots.empty()) slots.pop_back();  // newest first
  }
}

}  // namespace tarn::ui
