// Host: owns the root view and the state of every node identity, builds the view tree, fires the
// lifecycle hooks and hands each new tree to its renderers as a snapshot.
//
// Rebuilding: after every main-queue job in which a published value or a view state changed
// (ChangeTracker), never inside a value's delivery, so views always read the new values. One
// rebuild runs, in order: the build (component bodies run, identities get their state), the
// disappear hooks of identities that left the displayed tree (their tasks are cancelled), the
// release of state and owned view models of identities that left the tree, the appear hooks of
// identities that entered the displayed tree (tasks start), and the change hooks whose values
// differ from the previous build. Hooks that change state cause another pass; the passes stop once
// nothing changes (at most 100, then a logged line), and then the renderers get one snapshot.
//
// Identity: a node's explicit identity (Node::identity), else its position among its siblings
// with its kind, component type and branch, under its parent's identity. Displayed: the selected
// tab's content, the top screen of each navigation stack, presented sheets and alerts. Hidden
// content of a tab or under a pushed screen keeps its state (it is not released) but disappears.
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
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/dispatch/Registration.h"
#include "platform/ui/ColorScheme.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Event.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scope.h"

namespace tarn::ui {

class Host {
 public:
  using Renderer = std::function<void(const Value& snapshot)>;
  /// Gets the snapshot as compact JSON text, written straight from the tree (about half the
  /// cost of building the Value and dumping it), shared so that server threads may keep it.
  using TextRenderer = std::function<void(std::int64_t version, const std::shared_ptr<const std::string>& text)>;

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
  /// The current tree as a snapshot document {"version", "root"}.
  Value snapshot() const;

  /// Calls `renderer` with each new snapshot (and once now, when started). Main thread.
  [[nodiscard]] Registration addRenderer(Renderer renderer);
  /// The same for a renderer that wants the snapshot as text.
  [[nodiscard]] Registration addTextRenderer(TextRenderer renderer);

  /// Runs the handler of `event`; false (and a logged line) when the event was dropped.
  bool dispatch(const Event& event);
  bool dispatch(std::string_view key, Action action, const Value& value = nullptr);
  /// The node of the current tree with this key, or nullptr.
  const Node* findByKey(std::string_view key) const;

  /// Rebuilds now if a published value or view state changed since the last build (the queue
  /// calls it after every job; handlers may call it to see their change take effect at once).
  void flush();
  /// Makes the next flush() rebuild even without a published change.
  void setNeedsRebuild() { needsRebuild_ = true; }

  /// Number of identities holding state (for tests of release).
  std::size_t stateCount() const { return states_.size(); }

 private:
  struct StackContext;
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

  void rebuild();
  void buildNode(Node& node, std::uint64_t identity);
  void buildChildren(Node& node, std::uint64_t identity);
  void buildStack(Node& node, std::uint64_t identity);
  void buildTabs(Node& node, std::uint64_t identity);
  void buildMenu(Node& node, std::uint64_t identity);
  void buildSection(Node& node, std::uint64_t identity);
  void buildButtonStyle(Node& node, std::uint64_t identity);
  void buildTextField(Node& node, std::uint64_t identity);
  void buildSwipeRow(Node& node, std::uint64_t identity);
  void attachPresentations(Node& node, std::uint64_t identity);
  void assignKey(Node& node, std::uint64_t& identity);
  void indexTree(Node& node);
  void runLifecycle(std::vector<LifecycleEntry> entries, std::vector<ChangeRecord> changes);
  void sweepState();
  void publish();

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
  std::unordered_map<std::string_view, const Node*> byKey_;  // views into tree_'s keys
  std::unordered_map<std::uint64_t, detail::IdentityState> states_;
  std::unordered_set<std::uint64_t> usedIdentities_;   // this build
  std::unordered_set<std::uint64_t> retained_;         // this build: hidden subtrees to keep
  std::unordered_set<std::uint64_t> warnedIdentities_; // duplicate identities, missing destinations
  std::vector<LifecycleEntry> lifecycle_;              // displayed identities with hooks, pre-order
  std::vector<LifecycleEntry> building_;               // being collected by the build in progress
  std::vector<ChangeRecord> changesBuilding_;
  std::unordered_map<std::uint64_t, std::vector<std::shared_ptr<const void>>> changeValues_;

  // Build context.
  std::vector<std::uint64_t> ancestors_;
  StackContext* stack_ = nullptr;
  std::vector<std::function<void()>> menuClosers_;

  std::uint64_t buildNumber_ = 0;
  std::uint64_t buildCount_ = 0;
  std::uint64_t seenGeneration_ = 0;
  std::int64_t version_ = 0;
  std::int64_t publishedVersion_ = 0;
  bool isStarted_ = false;
  bool isFlushing_ = false;
  bool needsRebuild_ = false;
  std::vector<std::shared_ptr<Renderer>> renderers_;
  std::vector<std::shared_ptr<TextRenderer>> textRenderers_;
  Registration afterJob_;
};

}  // namespace tarn::ui
