#include "platform/ui/Host.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/reactive/ReadRecorder.h"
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
constexpr std::uint64_t kNodeUnit = 0x4E;
constexpr std::uint64_t kDuplicate = 0xD0;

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


/// The key of a unit in Host::units_: a component by its identity, a node apart from the
/// component whose body returned it (both may start from one identity).
std::uint64_t unitKey(bool isComponent, std::uint64_t identity) {
  return isComponent ? identity : mix(identity, kNodeUnit);
}

std::uint64_t parseKey(std::string_view key) {
  if (key.size() != 16) return 0;
  std::uint64_t identity = 0;
  for (char c : key) {
    identity <<= 4;
    if (c >= '0' && c <= '9') identity |= static_cast<std::uint64_t>(c - '0');
    else if (c >= 'a' && c <= 'f') identity |= static_cast<std::uint64_t>(c - 'a' + 10);
    else return 0;
  }
  return identity;
}

bool isBarItem(Kind kind) { return kind == Kind::ToolbarItem || kind == Kind::SearchField; }

/// Kinds whose insides keep their own bar items (or none): a stack's bar does not reach into them.
bool closesBar(Kind kind) { return kind == Kind::NavigationStack || kind == Kind::Sheet || kind == Kind::Alert; }

bool hasSwipeActions(const Node& node) {
  return std::any_of(node.children().begin(), node.children().end(),
                     [](const Node& child) { return child.kind() == Kind::SwipeActions; });
}

/// Whether the Host keeps state of its own for `node` (so that the node rebuilds alone when it
/// changes): a menu's open state, a styled button's pressed state, a text field's focus, a row's
/// revealed swipe actions.
bool keepsOwnState(const Node& node) {
  switch (node.kind()) {
    case Kind::Menu:
    case Kind::TextField:
      return true;
    case Kind::Button:
      if (node.extrasIfAny() && node.extrasIfAny()->buttonStyle) return true;
      return hasSwipeActions(node);
    default:
      return hasSwipeActions(node);
  }
}

bool hasOnlyComponentExtras(const detail::Extras& extras) {
  return extras.onAppear.empty() && extras.onDisappear.empty() && extras.changes.empty() && extras.tasks.empty() &&
         extras.sheets.empty() && extras.alerts.empty() && !extras.focus && !extras.onSubmit && !extras.linkValue &&
         !extras.navigation && !extras.tabs && !extras.menu && !extras.section && !extras.buttonStyle &&
         !extras.isPlaceholder;
}

/// Whether a component node its parent made again is the one it made before (see Host.h,
/// "Reuse"). `before` is the node as kept, without its body.
bool isSameComponentNode(const Node& before, const Node& now) {
  const auto* a = before.extrasIfAny();
  const auto* b = now.extrasIfAny();
  if (a == nullptr || b == nullptr || !a->componentInputs || !b->componentInputs) return false;
  if (!(*a->componentInputs == *b->componentInputs)) return false;
  if (a->componentType != b->componentType || a->identity != b->identity || a->branch != b->branch) return false;
  if (a->navigationTitle != b->navigationTitle || a->titleDisplayMode != b->titleDisplayMode) return false;
  if (!hasOnlyComponentExtras(*a) || !hasOnlyComponentExtras(*b)) return false;
  if (!before.actions().empty() || !now.actions().empty() || !before.children().empty() || !now.children().empty()) return false;
  return before.kind() == now.kind() && before.identifier() == now.identifier() &&
         before.accessibilityLabel() == now.accessibilityLabel() && before.textValue() == now.textValue() &&
         before.props() == now.props();
}

/// Sibling identities already given out, for the duplicate check of buildChildren.
class UsedIdentities {
 public:
  explicit UsedIdentities(std::size_t expected) { list_.reserve(std::min<std::size_t>(expected, kLinear)); }
  /// Takes `identity`; false when a sibling already has it.
  bool take(std::uint64_t identity) {
    if (!set_.empty()) return set_.insert(identity).second;
    if (std::find(list_.begin(), list_.end(), identity) != list_.end()) return false;
    list_.push_back(identity);
    if (list_.size() == kLinear) set_.insert(list_.begin(), list_.end());
    return true;
  }

 private:
  static constexpr std::size_t kLinear = 16;
  std::vector<std::uint64_t> list_;
  std::unordered_set<std::uint64_t> set_;
};

/// The snapshot of `node` alone (its children by key), for the message of a failed check.
std::string describeOwn(const Node& node) {
  Value own = snapshotNode(node);
  Value keys = Value::array();
  for (const auto& child : own["children"]) keys.push_back(child["kind"].get<std::string>() + " " + child["key"].get<std::string>());
  own["children"] = std::move(keys);
  return own.dump(-1, ' ', false, Value::error_handler_t::replace);
}

/// The first node where `a` and `b` differ, as a path of kinds and both nodes; empty when equal.
std::string firstDifference(const Node& a, const Node& b, const std::string& path) {
  const std::string here = path + "/" + std::string(kindName(a.kind())) + "[" + a.key() + "]";
  const std::string ownA = describeOwn(a);
  const std::string ownB = describeOwn(b);
  if (ownA != ownB) return here + "\n  rebuilt in parts: " + ownA + "\n  rebuilt whole:    " + ownB;
  for (std::size_t index = 0; index < a.children().size(); ++index) {
    std::string found = firstDifference(a.children()[index], b.children()[index], here);
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace

struct Host::StackContext {
  Binding<NavigationPath> path;
  std::uint64_t identity = 0;  // the stack node's
  std::uint64_t owner = 0;     // the unit that builds the stack node
};

/// Where the node being built stands: what its state hangs under, where its links push, which
/// bar takes its bar items, which menus it sits in. A unit keeps the one it was built in, to
/// build again alone.
struct Host::BuildContext {
  std::vector<std::uint64_t> ancestors;  // node identities from the root down to the parent
  std::optional<StackContext> stack;
  std::uint64_t barTarget = 0;           // the stack whose bar takes bar items met here; 0: none
  bool isStackContent = false;           // the next node built is barTarget's content
  std::vector<std::function<void()>> menuClosers;  // menus an entry here sits in, outermost first
};

/// One step of a unit's walk to what it gives a navigation bar, in tree order: an item of
/// `target`'s bar, a title (or title mode) the bar may take, or a unit built inside (whose own
/// entries follow at that place).
struct Host::HoistEntry {
  enum class Kind { Item, Title, Unit };
  Kind kind = Kind::Item;
  std::uint64_t target = 0;
  std::uint64_t owner = 0;     // the unit that builds `target`
  std::uint64_t identity = 0;  // the item's node identity, or the unit's key
};

struct Host::Unit {
  bool isComponent = true;
  std::uint64_t key = 0;
  std::uint64_t identity = 0;
  std::uint64_t parent = 0;             // the enclosing unit's key; 0 for the root
  std::vector<std::uint64_t> children;  // units built inside it, then the hidden ones it keeps

  // To build it again alone.
  Node source{Kind::Group};  // a component's node as its parent made it (without the body), or the node itself
  ComponentBody body;
  BuildContext context;

  // What its last build made.
  std::uint64_t anchor = 0;  // the identity of its built node
  std::vector<ChangeTracker::Source> reads;
  std::vector<std::uint64_t> states;    // identities whose state it uses
  std::vector<std::uint64_t> retained;  // identities under which it keeps hidden content
  std::vector<HoistEntry> hoists;
  std::uint64_t reachedInPass = 0;
  bool isDirty = false;
  bool isHidden = false;
  bool isGone = false;  // its parent's last build left it out: the sweep ends it
  std::optional<Node> shelf;   // its last subtree while hidden
  std::vector<Node> shelfItems;  // and its bar items
};

/// A unit being built: the record it will get, and the recorder of its reads.
struct Host::Frame {
  Unit unit;
  ReadRecorder recorder;
};

namespace {
/// Ends the frames a build opened when it leaves by an exception.
template <class Frames>
struct FrameUnwind {
  Frames& frames;
  std::size_t depth;
  ~FrameUnwind() {
    while (frames.size() > depth) frames.pop_back();  // newest first: recorders end in order
  }
};
}  // namespace

Host::Host(ComponentBody root) : root_(std::move(root)), context_(std::make_unique<BuildContext>()) {}

Host::~Host() {
  afterJob_.cancel();
  // Running tasks are dropped, not cancelled: their bodies do not resume after the Host is gone.
}

void Host::start() {
  assert(mainQueue().isCurrent() && "the Host lives on the main queue");
  assert(!isStarted_ && "Host started twice");
  isStarted_ = true;
  changeLog_ = std::make_unique<ChangeLog>();
  afterJob_ = mainQueue().observeAfterEachJob([this] { flush(); });
  needsFullBuild_ = true;
  flush();
}

void Host::setColorScheme(ColorScheme scheme) {
  if (scheme == scheme_) return;
  scheme_ = scheme;
  // Every colour was resolved for the old scheme: everything builds again.
  needsFullBuild_ = true;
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

Registration Host::addUpdateRenderer(UpdateRenderer renderer) {
  auto shared = std::make_shared<UpdateRenderer>(std::move(renderer));
  updateRenderers_.push_back(shared);
  if (isStarted_) (*shared)(Update{version_, std::make_shared<const std::string>(snapshotText(tree_, version_)), nullptr, 0});
  return Registration([this, weak = std::weak_ptr<UpdateRenderer>(shared)] {
    auto live = weak.lock();
    std::erase(updateRenderers_, live);
  });
}

const Node* Host::findByKey(std::string_view key) const {
  auto found = byIdentity_.find(parseKey(key));
  return found == byIdentity_.end() ? nullptr : found->second;
}

Node* Host::findMutable(std::uint64_t identity) {
  auto found = byIdentity_.find(identity);
  return found == byIdentity_.end() ? nullptr : found->second;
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

// ---- Passes ----------------------------------------------------------------------------------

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
  for (;;) {
    const bool isFull = markDirty();
    if (!isFull && dirtyShownUnits().empty()) break;
    if (passes == kMaxPasses) {
      log::console("ui: the tree kept changing after 100 rebuilds; stopped rebuilding for this job");
      for (auto& [key, unit] : units_) unit->isDirty = false;
      dirty_.clear();
      break;
    }
    ++passes;
    rebuildPass(isFull);
    rebuilt = true;
  }
  isFlushing_ = false;
  if (rebuilt) publish();
}

bool Host::markDirty() {
  ChangeLog::Changes changes = changeLog_->take();
  for (ChangeTracker::Source source : changes.sources) {
    auto found = readers_.find(source);
    if (found == readers_.end()) continue;
    for (std::uint64_t key : found->second) {
      Unit* unit = findUnit(key);
      if (unit && !unit->isDirty) {
        unit->isDirty = true;
        dirty_.push_back(key);
      }
    }
  }
  const bool isFull = needsFullBuild_ || changes.isEverything;
  needsFullBuild_ = false;
  return isFull;
}

std::vector<std::uint64_t> Host::dirtyShownUnits() {
  // Forget what is clean or gone; keep the hidden dirty ones for when they are shown.
  std::erase_if(dirty_, [this](std::uint64_t key) {
    const Unit* unit = findUnit(key);
    return unit == nullptr || !unit->isDirty;
  });
  std::vector<std::uint64_t> shown;
  for (std::uint64_t key : dirty_) {
    bool isOutermostShown = true;
    for (const Unit* at = findUnit(key); at != nullptr; at = at->parent != 0 ? findUnit(at->parent) : nullptr) {
      if (at->isHidden || at->isGone || (at->key != key && at->isDirty)) {
        isOutermostShown = false;
        break;
      }
    }
    if (isOutermostShown) shown.push_back(key);
  }
  return shown;
}

void Host::rebuildPass(bool isFull) {
  ++passNumber_;
  ++buildCount_;
  ColorSchemeScope scheme(scheme_);
  try {
    if (isFull) {
      mode_ = Mode::Full;
      // Hidden subtrees were built from what is now being rebuilt: they build again when shown.
      for (auto& [key, unit] : units_) {
        unit->shelf.reset();
        unit->shelfItems.clear();
      }
      buildWholeTree();
      finishRound();
    }
    mode_ = Mode::Incremental;
    // Rebuilding a unit may show hidden content whose units changed while hidden: those rebuild
    // in the next round.
    for (std::vector<std::uint64_t> units = dirtyShownUnits(); !units.empty(); units = dirtyShownUnits()) {
      for (std::uint64_t key : units) rebuildUnit(key);
      finishRound();
    }
  } catch (...) {
    assert(frames_.empty() && "every frame ends with its build");
    mode_ = Mode::Incremental;
    *context_ = BuildContext{};
    reusedAnchors_.clear();
    itemPool_.clear();
    touchedBars_.clear();
    freshBars_.clear();
    byIdentity_.clear();
    indexTree(tree_);
    graveyard_.clear();
    deadUnits_.clear();
    moved_.clear();
    replaced_.clear();
    isWholeChanged_ = true;
    // The units' records may not match the tree any more: the next pass builds it whole.
    needsFullBuild_ = true;
    throw;
  }
  if (isChecking_ && !isFull) checkAgainstFullBuild();

  std::vector<LifecycleEntry> entries;
  std::vector<ChangeRecord> changes;
  collectLifecycle(tree_, entries, changes);
  runLifecycle(std::move(entries), std::move(changes));
  // What the pass replaced (and the closures of the old tree) goes here, after its disappear
  // hooks ran and its state was released.
  graveyard_.clear();
  deadUnits_.clear();
}

void Host::buildWholeTree() {
  Node root = Component("Root", root_);
  spliceParent_ = 0;
  *context_ = BuildContext{};
  buildNode(root, kRootIdentity);
  isWholeChanged_ = true;
  graveyard_.push_back(std::exchange(tree_, std::move(root)));
}

void Host::rebuildUnit(std::uint64_t key) {
  Unit* unit = findUnit(key);
  if (unit == nullptr || !unit->isDirty) return;
  Node* anchor = unit->parent == 0 ? &tree_ : findMutable(unit->anchor);
  if (anchor == nullptr) {
    // A shown unit whose node is not in the tree: the records went wrong. Tests say so; the
    // program builds the whole tree at the next pass.
    if (isChecking_) throw std::logic_error("ui::Host: a shown unit has no node in the tree (" + keyText(unit->anchor) + ")");
    needsFullBuild_ = true;
    unit->isDirty = false;
    return;
  }
  *context_ = unit->context;
  spliceParent_ = unit->parent;
  Node fresh = unit->source;
  const std::uint64_t identity = unit->identity;
  if (unit->isComponent) {
    fresh.extras().component = unit->body;
    buildNode(fresh, identity);
  } else {
    buildResolved(fresh, identity);
  }
  *context_ = BuildContext{};
  spliceParent_ = 0;
  // What changed is told once the round has moved the bar items out of the new subtree.
  replaced_.push_back(Replacement{graveyard_.size(), fresh.identityHash()});
  graveyard_.push_back(std::exchange(*anchor, std::move(fresh)));
}

void Host::finishRound() {
  reassembleTouchedBars();
  reusedAnchors_.clear();
  itemPool_.clear();
  touchedBars_.clear();
  freshBars_.clear();
  byIdentity_.clear();
  byIdentity_.reserve(lastIndexSize_);
  indexTree(tree_);
  lastIndexSize_ = byIdentity_.size();
  for (const Replacement& replacement : replaced_) {
    const Node* after = findMutable(replacement.identity);
    if (after == nullptr) {
      isWholeChanged_ = true;
      continue;
    }
    noteReplaced(graveyard_[replacement.before], *after);
  }
  replaced_.clear();
  moved_.clear();
}

void Host::checkAgainstFullBuild() {
  const Mode mode = std::exchange(mode_, Mode::Check);
  const BuildContext context = std::exchange(*context_, BuildContext{});
  struct Restore {
    Host& host;
    Mode mode;
    const BuildContext& context;
    ~Restore() {
      host.mode_ = mode;
      *host.context_ = context;
    }
  } restore{*this, mode, context};
  Node whole = Component("Root", root_);
  {
    log::Silence silence;  // the bodies' lines were written by the pass
    ReadRecorder::Pause pause;
    ColorSchemeScope scheme(scheme_);
    buildNode(whole, kRootIdentity);
  }
  if (snapshotText(whole, 0) == snapshotText(tree_, 0)) return;
  throw std::logic_error("ui::Host: the tree rebuilt in parts differs from the tree rebuilt whole at " +
                         firstDifference(tree_, whole, ""));
}

// ---- Units -----------------------------------------------------------------------------------

Host::Unit* Host::findUnit(std::uint64_t key) {
  auto found = units_.find(key);
  return found == units_.end() ? nullptr : found->second.get();
}

const Host::Unit* Host::findUnit(std::uint64_t key) const {
  auto found = units_.find(key);
  return found == units_.end() ? nullptr : found->second.get();
}

bool Host::tryReuse(Node& node, std::uint64_t identity) {
  if (mode_ != Mode::Incremental) return false;
  Unit* unit = findUnit(unitKey(true, identity));
  if (unit == nullptr || !unit->isComponent || unit->isDirty || !isSameComponentNode(unit->source, node)) return false;
  if (unit->isHidden) {
    if (!unit->shelf) return false;
    node = std::move(*unit->shelf);
    unit->shelf.reset();
    for (Node& item : unit->shelfItems) itemPool_.emplace(item.identityHash(), std::move(item));
    unit->shelfItems.clear();
    unit->isHidden = false;
  } else {
    Node* built = findMutable(unit->anchor);
    if (built == nullptr) return false;
    node = std::move(*built);
  }
  unit->reachedInPass = passNumber_;
  unit->parent = frames_.empty() ? spliceParent_ : frames_.back()->unit.key;
  unit->context = *context_;
  if (!frames_.empty()) {
    Unit& parent = frames_.back()->unit;
    parent.children.push_back(unit->key);
    parent.hoists.push_back(HoistEntry{HoistEntry::Kind::Unit, 0, 0, unit->key});
  }
  reusedAnchors_.emplace(unit->anchor, unit->key);
  moved_.insert(unit->anchor);
  return true;
}

void Host::openUnit(bool isComponent, std::uint64_t identity, Node source, ComponentBody body) {
  if (mode_ == Mode::Check) return;
  auto frame = std::make_unique<Frame>();
  Unit& unit = frame->unit;
  unit.isComponent = isComponent;
  unit.identity = identity;
  unit.key = unitKey(isComponent, identity);
  unit.parent = frames_.empty() ? spliceParent_ : frames_.back()->unit.key;
  unit.source = std::move(source);
  unit.body = std::move(body);
  unit.context = *context_;
  if (!frames_.empty()) {
    Unit& parent = frames_.back()->unit;
    parent.children.push_back(unit.key);
    parent.hoists.push_back(HoistEntry{HoistEntry::Kind::Unit, 0, 0, unit.key});
  }
  frames_.push_back(std::move(frame));
}

void Host::commitUnit(const Node& built) {
  std::unique_ptr<Frame> frame = std::move(frames_.back());
  frames_.pop_back();
  Unit fresh = std::move(frame->unit);
  fresh.reads = frame->recorder.takeReads();
  frame.reset();  // its recorder ends: the enclosing unit records again
  fresh.anchor = built.identityHash();
  fresh.reachedInPass = passNumber_;
  fresh.isDirty = false;
  fresh.isHidden = false;
  fresh.isGone = false;
  auto unique = [](std::vector<std::uint64_t>& values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
  };
  unique(fresh.states);
  unique(fresh.retained);
  for (std::uint64_t identity : fresh.retained) ++retainedCount_[identity];
  for (const HoistEntry& entry : fresh.hoists)
    if (entry.kind != HoistEntry::Kind::Unit) touchedBars_[entry.target] = entry.owner;

  std::unique_ptr<Unit>& slot = units_[fresh.key];
  std::vector<ChangeTracker::Source> oldReads;
  if (slot) {
    Unit& old = *slot;
    for (std::uint64_t identity : old.retained) {
      auto count = retainedCount_.find(identity);
      if (count != retainedCount_.end() && --count->second == 0) retainedCount_.erase(count);
    }
    for (const HoistEntry& entry : old.hoists)
      if (entry.kind != HoistEntry::Kind::Unit) touchedBars_[entry.target] = entry.owner;
    // Units of the last build that this one did not reach: hidden content stays, the rest goes
    // (the sweep releases it); either way their bar items leave the bar.
    std::unordered_set<std::uint64_t> reached(fresh.children.begin(), fresh.children.end());
    for (std::uint64_t childKey : old.children) {
      if (reached.count(childKey)) continue;
      Unit* child = findUnit(childKey);
      if (child == nullptr || child->parent != fresh.key || child->reachedInPass == passNumber_) continue;
      if (isRetained(child->identity, child->context.ancestors)) {
        if (!child->isHidden) hide(*child);
        fresh.children.push_back(childKey);
      } else {
        child->isGone = true;
        if (child->context.barTarget != 0 && child->context.stack) {
          std::vector<std::uint64_t> items;
          flattenBarItems(childKey, child->context.barTarget, items);
          if (!items.empty()) touchedBars_[child->context.barTarget] = child->context.stack->owner;
        }
      }
    }
    // State of hidden content that this build did not reach stays with it.
    for (std::uint64_t identity : old.states) {
      if (std::binary_search(fresh.states.begin(), fresh.states.end(), identity)) continue;
      auto state = states_.find(identity);
      if (state != states_.end() && isRetained(identity, state->second.ancestors)) fresh.states.push_back(identity);
    }
    unique(fresh.states);
    oldReads = std::move(old.reads);
  }
  // The reverse index: from each source to the units that read it.
  for (ChangeTracker::Source source : oldReads) {
    if (std::binary_search(fresh.reads.begin(), fresh.reads.end(), source)) continue;
    auto found = readers_.find(source);
    if (found == readers_.end()) continue;
    std::erase(found->second, fresh.key);
    if (found->second.empty()) readers_.erase(found);
  }
  for (ChangeTracker::Source source : fresh.reads) {
    if (std::binary_search(oldReads.begin(), oldReads.end(), source)) continue;
    readers_[source].push_back(fresh.key);
  }
  if (slot) {
    *slot = std::move(fresh);  // the record keeps its address: pointers to it stay valid
  } else {
    slot = std::make_unique<Unit>(std::move(fresh));
  }
}

void Host::hide(Unit& unit) {
  unit.isHidden = true;
  // A node builds again with its parent; only a component's subtree is worth keeping.
  if (!unit.isComponent) return;
  Node* built = findMutable(unit.anchor);
  if (built == nullptr) return;
  unit.shelf = std::move(*built);
  unit.shelfItems.clear();
  if (unit.context.barTarget == 0 || !unit.context.stack) return;
  std::vector<std::uint64_t> items;
  flattenBarItems(unit.key, unit.context.barTarget, items);
  for (std::uint64_t identity : items)
    if (std::optional<Node> item = takeItem(identity)) unit.shelfItems.push_back(std::move(*item));
  if (!items.empty()) touchedBars_[unit.context.barTarget] = unit.context.stack->owner;
}

bool Host::isRetained(std::uint64_t identity, const std::vector<std::uint64_t>& ancestors) const {
  if (retainedCount_.count(identity)) return true;
  return std::any_of(ancestors.begin(), ancestors.end(),
                     [this](std::uint64_t ancestor) { return retainedCount_.count(ancestor) > 0; });
}

void Host::noteState(std::uint64_t identity) {
  if (!frames_.empty()) frames_.back()->unit.states.push_back(identity);
}

void Host::noteRetained(std::uint64_t identity) {
  if (!frames_.empty()) frames_.back()->unit.retained.push_back(identity);
}

std::uint64_t Host::currentUnit() const { return frames_.empty() ? 0 : frames_.back()->unit.key; }

detail::IdentityState& Host::stateFor(std::uint64_t identity) {
  auto [it, isNew] = states_.try_emplace(identity);
  if (isNew) it->second.ancestors = context_->ancestors;
  noteState(identity);
  return it->second;
}

// ---- Navigation bars -------------------------------------------------------------------------

void Host::collectBarItems(Node& node, std::uint64_t target, bool takesReused, std::vector<Node>& items,
                           std::optional<std::string>& title, std::optional<TitleDisplayMode>& mode) {
  // A reused subtree's items left it when it was first built: they come from the old bar (or
  // its shelf), at its place in tree order.
  if (takesReused) {
    if (auto reused = reusedAnchors_.find(node.identityHash()); reused != reusedAnchors_.end()) {
      std::vector<std::uint64_t> identities;
      flattenBarItems(reused->second, target, identities);
      for (std::uint64_t identity : identities)
        if (std::optional<Node> item = takeItem(identity)) items.push_back(std::move(*item));
      takesReused = false;
    }
  }
  if (const auto* extras = node.extrasIfAny()) {
    if (!title && extras->navigationTitle) title = extras->navigationTitle;
    if (!mode && extras->titleDisplayMode) mode = extras->titleDisplayMode;
  }
  auto& children = node.mutableChildren();
  for (auto it = children.begin(); it != children.end();) {
    if (isBarItem(it->kind())) {
      items.push_back(std::move(*it));
      it = children.erase(it);
      continue;
    }
    if (!closesBar(it->kind())) collectBarItems(*it, target, takesReused, items, title, mode);
    ++it;
  }
}

void Host::flattenBarItems(std::uint64_t unitKey, std::uint64_t target, std::vector<std::uint64_t>& out) const {
  const Unit* unit = findUnit(unitKey);
  if (unit == nullptr) return;
  for (const HoistEntry& entry : unit->hoists) {
    switch (entry.kind) {
      case HoistEntry::Kind::Unit:
        flattenBarItems(entry.identity, target, out);
        break;
      case HoistEntry::Kind::Item:
        if (entry.target == target) out.push_back(entry.identity);
        break;
      case HoistEntry::Kind::Title:
        break;
    }
  }
}

std::optional<Node> Host::takeItem(std::uint64_t identity) {
  if (auto pooled = itemPool_.find(identity); pooled != itemPool_.end()) {
    Node item = std::move(pooled->second);
    itemPool_.erase(pooled);
    return item;
  }
  if (Node* built = findMutable(identity)) {
    moved_.insert(identity);
    return std::move(*built);
  }
  return std::nullopt;
}

void Host::reassembleTouchedBars() {
  for (const auto& [target, owner] : touchedBars_) {
    if (target == 0 || freshBars_.count(target)) continue;
    Node* stack = findMutable(target);
    if (stack == nullptr || stack->kind() != Kind::NavigationStack || stack->children().size() != 2) continue;
    Node& bar = stack->mutableChildren()[0];
    Node& content = stack->mutableChildren()[1];
    // Items built since the last round stand where they were built; the others are in the bar.
    std::vector<Node> built;
    std::optional<std::string> title;
    std::optional<TitleDisplayMode> mode;
    collectBarItems(content, target, false, built, title, mode);
    for (Node& item : built) itemPool_.emplace(item.identityHash(), std::move(item));
    std::vector<std::uint64_t> order;
    flattenBarItems(owner, target, order);
    std::vector<Node> items;
    items.reserve(order.size());
    for (std::uint64_t identity : order) {
      if (auto pooled = itemPool_.find(identity); pooled != itemPool_.end()) {
        items.push_back(std::move(pooled->second));
        itemPool_.erase(pooled);
        continue;
      }
      auto& current = bar.mutableChildren();
      auto found = std::find_if(current.begin(), current.end(),
                                [identity](const Node& item) { return item.identityHash() == identity; });
      if (found != current.end()) {
        moved_.insert(identity);
        items.push_back(std::move(*found));
      }
    }
    const Value props = bar.props();
    bar.prop("title", title ? Value(*title) : Value(nullptr));
    bar.prop("titleDisplayMode", titleDisplayModeName(mode.value_or(TitleDisplayMode::Automatic)));
    Node old = detail::container(Kind::Group, std::exchange(bar.mutableChildren(), std::move(items)));
    // The bar changed where its title or its items' order did; else only inside items built anew.
    bool isSameBar = props == bar.props() && old.children().size() == bar.children().size();
    for (std::size_t index = 0; isSameBar && index < bar.children().size(); ++index) {
      isSameBar = old.children()[index].identityHash() == bar.children()[index].identityHash();
    }
    if (isSameBar) {
      for (std::size_t index = 0; index < bar.children().size(); ++index) diffReplaced(old.children()[index], bar.children()[index]);
    } else {
      changedRoots_.insert(bar.identityHash());
    }
    graveyard_.push_back(std::move(old));
  }
}

// ---- Building --------------------------------------------------------------------------------

void Host::warnOnce(std::uint64_t identity, const std::string& line) {
  if (warnedIdentities_.insert(identity).second) log::console(line);
}

void Host::buildNode(Node& node, std::uint64_t identity) {
  const std::size_t depth = frames_.size();
  FrameUnwind<decltype(frames_)> unwind{frames_, depth};
  // Components: run the body with this identity's scope; the result takes the node's place.
  while (node.extrasIfAny() && node.extrasIfAny()->component) {
    if (tryReuse(node, identity)) {
      while (frames_.size() > depth) commitUnit(node);
      return;
    }
    auto& extras = node.extras();
    ComponentBody body = std::move(extras.component);
    extras.component = nullptr;
    if (mode_ != Mode::Check) openUnit(true, identity, node, body);
    extras.componentType.clear();
    Node wrapper = std::move(node);
    Node result = [&] {
      Scope scope(*this, stateFor(identity), identity, environment_);
      if (mode_ != Mode::Check) ++bodyRunCount_;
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
  buildResolved(node, identity);
  while (frames_.size() > depth) commitUnit(node);
}

void Host::buildResolved(Node& node, std::uint64_t identity) {
  const std::size_t depth = frames_.size();
  FrameUnwind<decltype(frames_)> unwind{frames_, depth};
  const bool isUnit = mode_ != Mode::Check && keepsOwnState(node);
  if (isUnit) openUnit(false, identity, node, nullptr);

  // Which bar takes the bar items of this node and below (as a stack's bar reaches into its
  // content, skipping nested stacks, presentations and the items themselves).
  const std::uint64_t outerTarget = context_->barTarget;
  const bool isContentRoot = std::exchange(context_->isStackContent, false);
  if (!isContentRoot && closesBar(node.kind())) context_->barTarget = 0;
  const std::uint64_t target = context_->barTarget;
  const bool isItem = isBarItem(node.kind());
  if (isItem) context_->barTarget = 0;

  node.setKey(keyText(identity), identity);
  context_->ancestors.push_back(identity);
  if (target != 0 && !isItem && !frames_.empty() && context_->stack) {
    if (const auto* extras = node.extrasIfAny(); extras && (extras->navigationTitle || extras->titleDisplayMode)) {
      frames_.back()->unit.hoists.push_back(HoistEntry{HoistEntry::Kind::Title, target, context_->stack->owner, identity});
    }
  }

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
      if (context_->stack) {
        Binding<NavigationPath> path = context_->stack->path;
        PathValue value = *node.extras().linkValue;
        node.on(Action::Tap, [path, value](const Value&) {
          NavigationPath next = path.get();
          next.append(value);
          path.set(std::move(next));
        });
      } else {
        if (mode_ != Mode::Check) log::console("ui: a navigation link outside any navigation stack does nothing");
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
  if (hasSwipeActions(node)) buildSwipeRow(node, identity);

  attachPresentations(node, identity);

  context_->ancestors.pop_back();
  context_->barTarget = outerTarget;
  if (isItem && target != 0 && !frames_.empty() && context_->stack) {
    frames_.back()->unit.hoists.push_back(HoistEntry{HoistEntry::Kind::Item, target, context_->stack->owner, identity});
  }
  if (isUnit) commitUnit(node);
}

void Host::buildChildren(Node& node, std::uint64_t identity) {
  auto& children = node.mutableChildren();
  UsedIdentities used(children.size());
  for (std::size_t index = 0; index < children.size(); ++index) {
    if (isPlaceholder(children[index])) continue;
    std::uint64_t childId = childIdentity(identity, index, children[index]);
    if (!used.take(childId)) {
      // Two siblings with one explicit identity: keep them apart, and say so once.
      warnOnce(childId, "ui: two nodes share the identity " + keyText(childId) + " (" +
                            std::string(kindName(children[index].kind())) + "); give rows distinct identities");
      do {
        childId = mix(childId, kDuplicate);
      } while (!used.take(childId));
    }
    buildNode(children[index], childId);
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
    noteRetained(rootIdentity);
    for (std::size_t index = 0; index + 1 < current.count(); ++index) {
      noteRetained(entryIdentity(identity, index, current[index]));
    }
    const PathValue& top = current[current.count() - 1];
    contentIdentity = entryIdentity(identity, current.count() - 1, top);
    auto destination = std::find_if(destinations.begin(), destinations.end(),
                                    [&](const detail::Destination& d) { return d.type == top.type(); });
    if (destination != destinations.end()) {
      content = destination->build(top);
    } else if (mode_ != Mode::Check) {
      warnOnce(contentIdentity, "ui: no navigation destination for " + top.typeName() + "; the screen shows nothing");
    }
  }

  BuildContext outer = *context_;
  context_->stack = StackContext{path, identity, currentUnit()};
  context_->barTarget = identity;
  context_->isStackContent = true;
  context_->menuClosers.clear();
  buildNode(content, contentIdentity);
  context_->stack = std::move(outer.stack);
  context_->barTarget = outer.barTarget;
  context_->isStackContent = false;
  context_->menuClosers = std::move(outer.menuClosers);
  if (mode_ != Mode::Check) freshBars_.insert(identity);

  std::vector<Node> items;
  std::optional<std::string> title;
  std::optional<TitleDisplayMode> mode;
  collectBarItems(content, identity, true, items, title, mode);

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
  const std::uint64_t barIdentity = mix(identity, kBar);
  bar.setKey(keyText(barIdentity), barIdentity);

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
      noteRetained(childIdentity(tabIdentity, 0, tab.children().front()));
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
  context_->menuClosers.push_back([isOpen] { isOpen.set(false); });
  const auto closers = context_->menuClosers;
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
  context_->menuClosers.pop_back();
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
    // A reused button already closes this row (the handler is the one wrapped when it was built).
    if (reusedAnchors_.count(button.identityHash())) continue;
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
    const std::uint64_t sheetIdentity = mix(mix(identity, kSheet), index);
    const Binding<bool> isPresented = sheetSpec.isPresented;
    const std::string sheetKey = keyText(sheetIdentity);
    sheet.on(Action::Dismiss, [this, isPresented, sheetKey](const Value&) {
      // A field still being edited in the sheet commits before the sheet goes.
      if (const Node* live = findByKey(sheetKey)) {
        blurFocusedFields(*live, "");
        flush();
      }
      isPresented.set(false);
    });
    // A sheet's content stands outside the presenter's navigation stack, bar and menus.
    BuildContext outer = *context_;
    context_->stack.reset();
    context_->barTarget = 0;
    context_->isStackContent = false;
    context_->menuClosers.clear();
    buildNode(sheet, sheetIdentity);
    context_->stack = std::move(outer.stack);
    context_->barTarget = outer.barTarget;
    context_->menuClosers = std::move(outer.menuClosers);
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
    const std::uint64_t alertIdentity = mix(mix(identity, kAlert), index);
    buildNode(alert, alertIdentity);
    node.child(std::move(alert));
  }
}

// ---- The tree and its lifecycle ----------------------------------------------------------------

void Host::indexTree(Node& node) {
  if (!node.key().empty()) byIdentity_.emplace(node.identityHash(), &node);
  for (auto& child : node.mutableChildren()) indexTree(child);
}

void Host::collectLifecycle(const Node& node, std::vector<LifecycleEntry>& entries,
                            std::vector<ChangeRecord>& changes) const {
  for (const auto& child : node.children()) collectLifecycle(child, entries, changes);
  const auto* extras = node.extrasIfAny();
  if (extras == nullptr) return;
  if (!extras->onAppear.empty() || !extras->onDisappear.empty() || !extras->tasks.empty()) {
    LifecycleEntry entry;
    entry.identity = node.identityHash();
    entry.onAppear = extras->onAppear;
    entry.onDisappear = extras->onDisappear;
    entry.taskBodies = extras->tasks;
    entries.push_back(std::move(entry));
  }
  if (!extras->changes.empty()) changes.push_back(ChangeRecord{node.identityHash(), extras->changes});
}

void Host::publish() {
  ++version_;
  // Renderers may remove themselves while being called: iterate copies.
  if (!renderers_.empty()) {
    const Value document = snapshot();
    auto renderers = renderers_;
    for (auto& renderer : renderers) (*renderer)(document);
  }
  if (!updateRenderers_.empty() || isChecking_) {
    Update update{version_, std::make_shared<const std::string>(snapshotText(tree_, version_)), nullptr, version_ - 1};
    if (!isWholeChanged_) update.patch = makePatch(update.base);
    if (isChecking_) checkPatch(update);
    auto renderers = updateRenderers_;
    for (auto& renderer : renderers) (*renderer)(update);
    if (isChecking_) publishedText_ = update.text;
  }
  changedRoots_.clear();
  isWholeChanged_ = false;
}

void Host::noteReplaced(const Node& before, const Node& after) {
  // A unit whose node took another identity changes its parent's children: no patch names that.
  if (before.identityHash() != after.identityHash()) {
    isWholeChanged_ = true;
    return;
  }
  diffReplaced(before, after);
}

void Host::diffReplaced(const Node& before, const Node& after) {
  // A subtree moved over as it stands is the one the base has (what it held that changed since
  // was noted when it changed).
  if (moved_.count(after.identityHash())) return;
  bool isSame = before.kind() == after.kind() && before.identifier() == after.identifier() &&
                before.accessibilityLabel() == after.accessibilityLabel() && before.textValue() == after.textValue() &&
                before.props() == after.props() && before.actions().size() == after.actions().size() &&
                before.children().size() == after.children().size();
  for (std::size_t index = 0; isSame && index < after.actions().size(); ++index) {
    isSame = before.actions()[index].action == after.actions()[index].action;
  }
  for (std::size_t index = 0; isSame && index < after.children().size(); ++index) {
    isSame = before.children()[index].identityHash() == after.children()[index].identityHash();
  }
  if (!isSame) {
    changedRoots_.insert(after.identityHash());
    return;
  }
  for (std::size_t index = 0; index < after.children().size(); ++index) {
    diffReplaced(before.children()[index], after.children()[index]);
  }
}

std::shared_ptr<const std::string> Host::makePatch(std::int64_t base) const {
  if (changedRoots_.count(tree_.identityHash())) return nullptr;  // the root itself: the whole tree
  // The outermost changed subtrees, in tree order. Each stands where the base had a node of
  // its identity: a node of a new identity only appears under a parent that changed.
  std::vector<const Node*> roots;
  std::vector<const Node*> pending{&tree_};
  while (!pending.empty() && !changedRoots_.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    if (changedRoots_.count(node->identityHash())) {
      roots.push_back(node);
      continue;
    }
    for (auto child = node->children().rbegin(); child != node->children().rend(); ++child) pending.push_back(&*child);
  }
  std::string patch = "{\"version\":" + std::to_string(version_) + ",\"base\":" + std::to_string(base) + ",\"replace\":[";
  for (std::size_t index = 0; index < roots.size(); ++index) {
    if (index > 0) patch += ',';
    patch += "{\"key\":\"" + roots[index]->key() + "\",\"node\":";
    appendSnapshotNode(patch, *roots[index]);
    patch += '}';
  }
  patch += "]}";
  return std::make_shared<const std::string>(std::move(patch));
}

void Host::checkPatch(const Update& update) const {
  if (!update.patch || !publishedText_) return;
  Value patched = Value::parse(*publishedText_);
  const Value patch = Value::parse(*update.patch);
  std::unordered_map<std::string, Value*> byKey;
  std::vector<Value*> pending{&patched["root"]};
  while (!pending.empty()) {
    Value* node = pending.back();
    pending.pop_back();
    byKey[(*node)["key"].get<std::string>()] = node;
    for (Value& child : (*node)["children"]) pending.push_back(&child);
  }
  for (const Value& replacement : patch["replace"]) {
    auto found = byKey.find(replacement["key"].get<std::string>());
    if (found == byKey.end()) {
      throw std::logic_error("ui::Host: the patch replaces " + replacement["key"].get<std::string>() +
                             ", which the tree before did not have");
    }
    *found->second = replacement["node"];
  }
  patched["version"] = update.version;
  if (patched != Value::parse(*update.text)) {
    throw std::logic_error("ui::Host: the patch from version " + std::to_string(update.base) +
                           " does not give version " + std::to_string(update.version) + ": " + *update.patch);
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
  sweep();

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

void Host::sweep() {
  // Live units: those the root reaches (hidden ones hang under the unit that hides them).
  std::unordered_set<std::uint64_t> live;
  std::vector<std::uint64_t> pending;
  if (units_.count(kRootIdentity)) pending.push_back(kRootIdentity);
  while (!pending.empty()) {
    const std::uint64_t key = pending.back();
    pending.pop_back();
    if (!live.insert(key).second) continue;
    for (std::uint64_t child : units_[key]->children) {
      const Unit* unit = findUnit(child);
      if (unit != nullptr && unit->parent == key) pending.push_back(child);
    }
  }
  std::unordered_set<std::uint64_t> liveStates;
  for (auto it = units_.begin(); it != units_.end();) {
    Unit& unit = *it->second;
    if (live.count(it->first)) {
      liveStates.insert(unit.states.begin(), unit.states.end());
      ++it;
      continue;
    }
    for (ChangeTracker::Source source : unit.reads) {
      auto found = readers_.find(source);
      if (found == readers_.end()) continue;
      std::erase(found->second, it->first);
      if (found->second.empty()) readers_.erase(found);
    }
    for (std::uint64_t identity : unit.retained) {
      auto count = retainedCount_.find(identity);
      if (count != retainedCount_.end() && --count->second == 0) retainedCount_.erase(count);
    }
    deadUnits_.push_back(std::move(it->second));
    it = units_.erase(it);
  }
  std::vector<std::uint64_t> leaving;
  for (const auto& [identity, state] : states_)
    if (!liveStates.count(identity)) leaving.push_back(identity);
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
