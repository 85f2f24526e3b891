// Host: owns the root view and the state of every node identity, builds the view tree, fires the
// lifecycle hooks and hands each new tree to its renderers as a snapshot.
//
// Rebuilding only what changed: the tree is made of units, each rebuilt on its own. A unit is a
// component (its body runs with the component's Scope) or a node whose look depends on state the
// Host keeps for it (a menu's open state, a styled button's pressed state, a text field's focus,
// a row's revealed swipe actions). While a unit builds, a ReadRecorder collects what it reads:
// published values, view state, environment objects, and for the Host's own work the bindings
// of stacks, tabs, sections and presentations. After each main-queue job the Host takes its
// ChangeLog; a change marks dirty exactly the units that read it, and a rebuild runs only the
// dirty units that are shown, outermost first, splicing each new subtree in place of the old
// one. Inside a unit that rebuilds, a component that its parent made again is reused as it
// stands (its subtree moved over, no body run) when it is not dirty and its inputs are the ones
// it had (see "Reuse" below). Hidden content (an unselected tab's, a screen under a pushed one)
// keeps its state and its last subtree, and does not rebuild while hidden: a dirty unit there
// rebuilds when it is shown again. A change that names no source, setNeedsRebuild() and a new
// colour scheme rebuild everything (bodies run again; state is kept).
//
// Reuse: a component made again by its parent counts as the same when its node is equal (kind,
// identifier, label, text, props, title; no children, actions or hooks of its own) and its
// body's closure captured the same bytes: pointers to the same objects, equal plain values.
// Captured containers and strings are new objects at each run, so they count as changed; a
// view's body that is a std::function counts as new each time. What a body reads through a
// captured pointer must be published (or announced with sendObjectWillChange()) to be seen.
//
// One rebuild pass runs, in order: the build (dirty units rebuild, identities get their state),
// the disappear hooks of identities that left the displayed tree (their tasks are cancelled), the
// release of state and owned view models of identities that left the tree, the appear hooks of
// identities that entered the displayed tree (tasks start), and the change hooks whose values
// differ from the previous pass. Hooks that change state cause another pass; the passes stop once
// nothing shown changed (at most 100, then a logged line), and then the renderers get one
// snapshot.
//
// Identity: a node's explicit identity (Node::identity), else its position among its siblings
// with its kind, component type and branch, under its parent's identity. Displayed: the selected
// tab's content, the top screen of each navigation stack, presented sheets and alerts. Hidden
// content of a tab or under a pushed screen keeps its state (it is not released) but disappears.
//
// Checking: with setChecksAgainstFullBuild(true) (the TestDriver sets it), every pass that
// rebuilt only some units also builds the whole tree afresh, on the side and without hooks, and
// throws std::logic_error naming the first node where the two differ.
//
// Events: dispatch() runs the handler of a node's action; an unknown key, an action the node does
// not accept or a value of the wrong type is dropped with a logged line. Renderers on other
// threads post their events to the main queue.
//
// Main thread only. Needs an installed main loop (RunLoop or VirtualMainLoop) for its whole life.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/dispatch/Registration.h"
#include "platform/reactive/ChangeLog.h"
#include "platform/ui/ColorScheme.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Event.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scope.h"

namespace tarn::ui {

class Host {
 public:
  using Renderer = std::function<void(const Value& snapshot)>;
  /// A new tree for a renderer that passes it on: the snapshot document as compact JSON text,
  /// written straight from the tree, and the patch from the tree before, made from the subtrees
  /// the rebuild replaced (docs/ui-snapshot.md: {"version", "base", "replace": [{"key", "node"}]},
  /// the smallest changed subtrees, none overlapping, each a node of the base). Shared, so that
  /// server threads may keep them.
  struct Update {
    std::int64_t version = 0;
    std::shared_ptr<const std::string> text;
    /// None for the first tree a renderer gets, after a whole rebuild, or when the root changed.
    std::shared_ptr<const std::string> patch;
    std::int64_t base = 0;
  };
  using UpdateRenderer = std::function<void(const Update& update)>;

  /// Takes the root view; nothing is built until start().
  explicit Host(ComponentBody root);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  /// The environment objects views read (set them before start()).
  Environment& environment() { return environment_; }

  /// Builds the first tree (running its appear hooks) and starts rebuilding after each job.
  void start();
  bool isStarted() const { return isStarted_; }

  void setColorScheme(ColorScheme scheme);
  ColorScheme colorScheme() const { return scheme_; }

  /// Where taps on links of attributed text go (main thread). Without one they are logged.
  void setUrlHandler(std::function<void(const std::string& url)> handler) { urlHandler_ = std::move(handler); }
  void openUrl(const std::string& url);

  /// The displayed tree of the last rebuild. Requires: started.
  const Node& tree() const { return tree_; }
  /// Grows with every rebuild that published a tree.
  std::int64_t version() const { return version_; }
  /// Number of build passes so far (for tests of "no redraw loop").
  std::uint64_t buildCount() const { return buildCount_; }
  /// Number of component bodies run so far, the check's aside (for benchmarks of what a change
  /// rebuilds).
  std::uint64_t bodyRunCount() const { return bodyRunCount_; }
  /// The current tree as a snapshot document {"version", "root"}.
  Value snapshot() const;

  /// Calls `renderer` with each new snapshot (and once now, when started). Main thread.
  [[nodiscard]] Registration addRenderer(Renderer renderer);
  /// The same for a renderer that wants the snapshot as text and patch (the first without patch).
  [[nodiscard]] Registration addUpdateRenderer(UpdateRenderer renderer);

  /// Runs the handler of `event`; false (and a logged line) when the event was dropped.
  bool dispatch(const Event& event);
  bool dispatch(std::string_view key, Action action, const Value& value = nullptr);
  /// The node of the current tree with this key, or nullptr.
  const Node* findByKey(std::string_view key) const;

  /// Rebuilds now what changed since the last build (the queue calls it after every job;
  /// handlers may call it to see their change take effect at once).
  void flush();
  /// Makes the next flush() rebuild the whole tree, running every shown body again.
  void setNeedsRebuild() { needsFullBuild_ = true; }

  /// After every pass that rebuilt only some units, builds the whole tree afresh and throws
  /// std::logic_error when it differs from the tree the pass made (tests; see above).
  void setChecksAgainstFullBuild(bool isChecking) { isChecking_ = isChecking; }
  /// True while that check's full build runs (a body that counts its own runs skips these).
  bool isCheckBuild() const { return mode_ == Mode::Check; }

  /// Number of identities holding state (for tests of release).
  std::size_t stateCount() const { return states_.size(); }

 private:
  struct StackContext;
  struct BuildContext;
  struct HoistEntry;
  struct Unit;
  struct Frame;
  enum class Mode { Incremental, Full, Check };
  struct LifecycleEntry {
    std::uint64_t identity = 0;
    std::vector<std::function<void()>> onAppear;
    std::vector<std::function<void()>> onDisappear;
    std::vector<TaskBody> taskBodies;
    std::vector<std::shared_ptr<TaskRun>> tasks;
  };
  struct ChangeRecord {
    std::uint64_t identity = 0;
    std::vector<detail::ChangeHook> hooks;
  };

  // Passes.
  bool markDirty();
  std::vector<std::uint64_t> dirtyShownUnits();
  void rebuildPass(bool isFull);
  void buildWholeTree();
  void rebuildUnit(std::uint64_t key);
  void finishRound();
  void checkAgainstFullBuild();

  // Building.
  void buildNode(Node& node, std::uint64_t identity);
  void buildResolved(Node& node, std::uint64_t identity);
  void buildChildren(Node& node, std::uint64_t identity);
  void buildStack(Node& node, std::uint64_t identity);
  void buildTabs(Node& node, std::uint64_t identity);
  void buildMenu(Node& node, std::uint64_t identity);
  void buildSection(Node& node, std::uint64_t identity);
  void buildButtonStyle(Node& node, std::uint64_t identity);
  void buildTextField(Node& node, std::uint64_t identity);
  void buildSwipeRow(Node& node, std::uint64_t identity);
  void attachPresentations(Node& node, std::uint64_t identity);
  void warnOnce(std::uint64_t identity, const std::string& line);

  // Units.
  bool tryReuse(Node& node, std::uint64_t identity);
  void openUnit(bool isComponent, std::uint64_t identity, Node source, ComponentBody body);
  void commitUnit(const Node& built);
  void hide(Unit& unit);
  bool isRetained(std::uint64_t identity, const std::vector<std::uint64_t>& ancestors) const;
  Unit* findUnit(std::uint64_t key);
  const Unit* findUnit(std::uint64_t key) const;
  void noteState(std::uint64_t identity);
  void noteRetained(std::uint64_t identity);
  std::uint64_t currentUnit() const;

  // Navigation bars.
  void collectBarItems(Node& node, std::uint64_t target, bool takesReused, std::vector<Node>& items,
                       std::optional<std::string>& title, std::optional<TitleDisplayMode>& mode);
  void flattenBarItems(std::uint64_t unitKey, std::uint64_t target, std::vector<std::uint64_t>& out) const;
  std::optional<Node> takeItem(std::uint64_t identity);
  void reassembleTouchedBars();

  // The tree.
  Node* findMutable(std::uint64_t identity);
  void indexTree(Node& node);
  void collectLifecycle(const Node& node, std::vector<LifecycleEntry>& entries, std::vector<ChangeRecord>& changes) const;
  void runLifecycle(std::vector<LifecycleEntry> entries, std::vector<ChangeRecord> changes);
  void sweep();
  void publish();
  void noteReplaced(const Node& before, const Node& after);
  void diffReplaced(const Node& before, const Node& after);
  std::shared_ptr<const std::string> makePatch(std::int64_t base) const;
  void checkPatch(const Update& update) const;

  detail::IdentityState& stateFor(std::uint64_t identity);
  template <class T>
  Binding<T> hostState(std::uint64_t identity, std::string_view name, T initial) {
    Scope scope(*this, stateFor(identity), identity, environment_);
    return scope.state<T>(name, std::move(initial));
  }
  void blurFocusedFields(const Node& within, std::string_view exceptKey);

  ComponentBody root_;
  Environment environment_;
  ColorScheme scheme_ = ColorScheme::Light;
  std::function<void(const std::string&)> urlHandler_;

  Node tree_{Kind::Group};
  std::unordered_map<std::uint64_t, Node*> byIdentity_;  // the nodes of tree_ by identity
  std::size_t lastIndexSize_ = 0;
  std::unordered_map<std::uint64_t, detail::IdentityState> states_;
  std::unordered_set<std::uint64_t> warnedIdentities_;  // duplicate identities, missing destinations
  std::vector<LifecycleEntry> lifecycle_;               // displayed identities with hooks, in tree order
  std::unordered_map<std::uint64_t, std::vector<std::shared_ptr<const void>>> changeValues_;

  // Units and what they read.
  std::unordered_map<std::uint64_t, std::unique_ptr<Unit>> units_;
  std::unordered_map<ChangeTracker::Source, std::vector<std::uint64_t>> readers_;
  std::unordered_map<std::uint64_t, int> retainedCount_;  // identities hidden content hangs under
  std::vector<std::uint64_t> dirty_;                      // units marked dirty, hidden ones too
  std::unique_ptr<ChangeLog> changeLog_;

  // The build in progress.
  Mode mode_ = Mode::Incremental;
  std::unique_ptr<BuildContext> context_;
  std::vector<std::unique_ptr<Frame>> frames_;
  std::uint64_t spliceParent_ = 0;  // the parent unit of the unit rebuilt alone
  std::unordered_map<std::uint64_t, std::uint64_t> reusedAnchors_;  // node identity -> unit, this pass
  std::unordered_map<std::uint64_t, Node> itemPool_;                // bar items waiting for their bar
  std::unordered_map<std::uint64_t, std::uint64_t> touchedBars_;    // stack identity -> its owner unit
  std::unordered_set<std::uint64_t> freshBars_;                     // stacks built afresh this round
  // What a pass replaced, kept until its hooks ran and its state was released.
  std::vector<Node> graveyard_;
  std::vector<std::unique_ptr<Unit>> deadUnits_;

  std::uint64_t passNumber_ = 0;
  std::uint64_t buildCount_ = 0;
  std::uint64_t bodyRunCount_ = 0;
  std::int64_t version_ = 0;
  bool isStarted_ = false;
  bool isFlushing_ = false;
  bool needsFullBuild_ = false;
  bool isChecking_ = false;
  std::vector<std::shared_ptr<Renderer>> renderers_;
  std::vector<std::shared_ptr<UpdateRenderer>> updateRenderers_;
  // What changed since the last published tree: the roots of replaced subtrees, or everything.
  std::unordered_set<std::uint64_t> changedRoots_;
  bool isWholeChanged_ = true;
  std::unordered_set<std::uint64_t> moved_;   // nodes moved over as they stand, this round
  // The units rebuilt this round: the old subtree (in graveyard_) and the new one's identity.
  struct Replacement {
    std::size_t before = 0;
    std::uint64_t identity = 0;
  };
  std::vector<Replacement> replaced_;
  std::shared_ptr<const std::string> publishedText_;  // the last tree published, for the check
  Registration afterJob_;
};

}  // namespace tarn::ui
