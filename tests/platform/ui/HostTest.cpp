/*
 * Runs a Host on a virtual main loop and checks what its bodies show, which of them run again
 * after a change, and in what order nodes and models come and go. Typically a test builds a Host
 * over published values, lets a TestDriver start it, changes a value or acts on a node, drains the
 * loop, and then looks at the tree. The fixture's journal collects lifecycle entries, so one
 * comparison checks both their presence and their order. Two renderer tests start the host
 * themselves and drain the loop directly. The later tests count body runs to show that unchanged
 * subtrees are kept.
 */
#include "platform/ui/Host.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"
#include "platform/reactive/Published.h"
#include "platform/ui/PublishedBinding.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Views.h"

namespace tarn::ui {
namespace {

// The journal of what happened, in order.
using Journal = std::vector<std::string>;

// Writes its own lifetime into the journal. The job queued by the destructor copies the name and
// refers to the journal itself, because the model no longer exists when the job runs.
class Model {
 public:
  Model(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {
    journal_.push_back(name_ + ".init");
  }
  ~Model() {
    journal_.push_back(name_ + ".deinit");
    // Work the model leaves behind runs after the rebuild that released it.
    mainQueue().async([&journal = journal_, name = name_] { journal.push_back(name + ".queued"); });
  }

 private:
  // Held by reference, so the journal must outlive the model and the job that its destructor
  // queues.
  Journal& journal_;
  std::string name_;
};

// Hosts are locals of the test bodies, so they and the models they hold are destroyed while the
// loop and the journal still exist.
struct HostFixture : ::testing::Test {
  VirtualMainLoop loop;
  Journal journal;
};

TEST_F(HostFixture, AppearRunsOnceEvenWhenItPublishesAndRebuildsStop) {
  Published<int> appearances{0};
  // The body reads the value that its own appear action changes. The first build shows count 0,
  // appearing sets 1 and causes another build, and that build must not count as a new appearance,
  // or the two would feed each other without end.
  Host host([&](Scope&) {
    return VStack(Text("count " + std::to_string(appearances.get())))
        .onAppear([&] { appearances.set(appearances.get() + 1); });
  });
  TestDriver driver(host);

  EXPECT_EQ(appearances.get(), 1);
  EXPECT_TRUE(driver.exists(byText("count 1")));
  // Taken once the tree has settled, so five virtual seconds without a further build show that
  // nothing keeps rebuilding.
  const auto builds = host.buildCount();
  driver.advance(5);
  EXPECT_EQ(host.buildCount(), builds);
  EXPECT_EQ(appearances.get(), 1);
}

TEST_F(HostFixture, ReselectingATabMakesItsContentAppearAgainWithItsStateKept) {
  Published<int> selected{0};
  // The tap count lives in the component's state and not in a variable of the test, so the number
  // on the button tells whether the state outlived the time its tab was hidden.
  auto tabContent = [&](std::string name) {
    return Component(name, [&, name](Scope& scope) {
      auto taps = scope.state<int>("taps", 0);
      return Button(name + " " + std::to_string(taps.get()), [taps] { taps.set(taps.get() + 1); })
          .id(name)
          .onAppear([&, name] { journal.push_back(name + ".appear"); })
          .onDisappear([&, name] { journal.push_back(name + ".disappear"); });
    });
  };
  Host host([&](Scope&) {
    return TabView(binding(selected), {TabItem{0, "One", "metronome", "one_tab", tabContent("one")},
                                    TabItem{1, "Two", "heart", "two_tab", tabContent("two")}});
  });
  TestDriver driver(host);
  driver.tap(byId("one"));
  driver.tap(byId("one"));
  // The tab is picked by its identifier here and by its title further down; selectTab takes
  // either.
  driver.selectTab("two_tab");
  EXPECT_FALSE(driver.exists(byId("one")));
  driver.selectTab("One");

  // The content that leaves disappears before the content that replaces it appears, in both
  // directions.
  EXPECT_EQ(journal, (Journal{"one.appear", "one.disappear", "two.appear", "two.disappear", "one.appear"}));
  EXPECT_TRUE(driver.exists(byText("one 2"))) << driver.dump();
  EXPECT_EQ(selected.get(), 0);
}

TEST_F(HostFixture, PopReleasesTheScreensModelThenTheRootAppearsThenQueuedWorkRuns) {
  Host host([&](Scope&) {
    Node root = Component("Root", [&](Scope&) {
      return NavigationLink(std::string("detail"), Text("open"))
          .onAppear([&] { journal.push_back("root.appear"); });
    });
    return NavigationStack(std::move(root)).navigationDestination<std::string>([&](const std::string& name) {
      return Component("Detail", [&, name](Scope& scope) {
        // The factory runs when the screen's state is first made. The model takes its name from
        // the value the link pushed, which is why its journal entries start with "detail".
        scope.stateObject<Model>("model", [&] { return std::make_shared<Model>(journal, name); });
        return Text("detail screen").navigationTitle("Detail");
      });
    });
  });
  TestDriver driver(host);
  driver.tap(byText("open"));
  EXPECT_TRUE(driver.exists(byText("detail screen")));
  EXPECT_EQ(driver.the(byKind(Kind::NavigationBar)).prop("title"), "Detail");
  // Drops the entries made by the first showing and the push, so that the comparison below sees
  // the pop alone.
  journal.clear();

  driver.goBack();

  // The order matters to code that reacts to returning: the old screen's model is already
  // destroyed when the root appears, but work it queued has not run yet.
  EXPECT_EQ(journal, (Journal{"detail.deinit", "root.appear", "detail.queued"}));
  EXPECT_EQ(driver.the(byKind(Kind::NavigationBar)).prop("canGoBack"), false);
}

TEST_F(HostFixture, HiddenScreensKeepTheirModelsWhileCovered) {
  Host host([&](Scope&) {
    Node root = Component("Root", [&](Scope& scope) {
      // The model belongs to the root screen, the one that gets covered, and not to the pushed
      // one.
      scope.stateObject<Model>("model", [&] { return std::make_shared<Model>(journal, "list"); });
      return NavigationLink(1, Text("open"));
    });
    return NavigationStack(std::move(root)).navigationDestination<int>([](const int& value) {
      return Text("screen " + std::to_string(value));
    });
  });
  TestDriver driver(host);
  driver.tap(byText("open"));
  driver.goBack();
  // One init and no deinit: being covered did not release the model, and coming back did not make
  // a second one.
  EXPECT_EQ(journal, (Journal{"list.init"}));
}

TEST_F(HostFixture, APushedScreenStaysWithItsModelWhileAnotherTabIsShown) {
  Published<int> selected{0};
  Host host([&](Scope&) {
    // The stack is given no path binding here, so the pushed screen can only survive the change of
    // tab if the host keeps the stack's own state.
    Node practice = NavigationStack(NavigationLink(std::string("Scales"), Text("open")))
                        .navigationDestination<std::string>([&](const std::string& name) {
                          return Component("Practice", [&, name](Scope& scope) {
                            scope.stateObject<Model>("model", [&] { return std::make_shared<Model>(journal, name); });
                            return Text("practising " + name)
                                .onAppear([&] { journal.push_back("practice.appear"); })
                                .onDisappear([&] { journal.push_back("practice.disappear"); });
                          });
                        });
    return TabView(binding(selected), {TabItem(0, "Practice", "metronome", "practice_tab", std::move(practice)),
                                       TabItem(1, "History", "text.book.closed", "history_tab", Text("history"))});
  });
  TestDriver driver(host);
  driver.tap(byText("open"));
  driver.selectTab("history_tab");
  driver.selectTab("practice_tab");
  EXPECT_TRUE(driver.exists(byText("practising Scales")));
  // The screen disappears and appears with its tab, yet there is neither a deinit nor a second
  // init. Visibility and lifetime are separate: only leaving the stack ends the model.
  EXPECT_EQ(journal, (Journal{"Scales.init", "practice.appear", "practice.disappear", "practice.appear"}));
  driver.goBack();
  // The destructor only queues this entry, so finding it last shows that goBack releases the model
  // and also runs the main queue before it returns.
  EXPECT_EQ(journal.back(), "Scales.queued");
}

TEST_F(HostFixture, StateFollowsExplicitIdentitiesWhenRowsMove) {
  Published<std::vector<std::string>> names{{"a", "b", "c"}};
  Host host([&](Scope&) {
    std::vector<Node> rows;
    for (const auto& name : names.get()) {
      // All rows share the component name "Row", so the explicit identity is what ties each tap
      // count to its name and not to a place in the list.
      rows.push_back(Component("Row", [name](Scope& scope) {
                       auto taps = scope.state<int>("taps", 0);
                       return Button(name + "=" + std::to_string(taps.get()), [taps] { taps.set(taps.get() + 1); });
                     }).identity(name));
    }
    return List(std::move(rows));
  });
  TestDriver driver(host);
  driver.tap(byText("b=0"));
  // Row a leaves and c goes from the third place to the first, while b must keep the tap it
  // received.
  names.set({"c", "b"});
  driver.drain();
  EXPECT_EQ(driver.texts(byKind(Kind::Button)), (std::vector<std::string>{"c=0", "b=1"}));
  names.set({"a", "b"});  // "a" left and comes back: its state starts afresh
  driver.drain();
  EXPECT_EQ(driver.texts(byKind(Kind::Button)), (std::vector<std::string>{"a=0", "b=1"}));
}

TEST_F(HostFixture, AnOptionalSiblingDoesNotMoveTheStateOfTheNodesAfterIt) {
  Published<bool> showBanner{false};
  Host host([&](Scope&) {
    // Counter has no explicit identity, so its state survives only if a banner arriving in front
    // of it leaves Counter's own identity unchanged.
    return VStack(When(showBanner.get(), [] { return Text("banner"); }),
                  Component("Counter", [](Scope& scope) {
                    auto taps = scope.state<int>("taps", 0);
                    return Button("taps " + std::to_string(taps.get()), [taps] { taps.set(taps.get() + 1); });
                  }));
  });
  TestDriver driver(host);
  // The count must be something other than its initial 0 before the banner comes, or lost state
  // would look the same as kept state.
  driver.tap(byText("taps 0"));
  showBanner.set(true);
  driver.drain();
  EXPECT_TRUE(driver.exists(byText("banner")));
  EXPECT_TRUE(driver.exists(byText("taps 1"))) << driver.dump();
}

TEST_F(HostFixture, TheTwoBranchesOfAConditionalHaveSeparateState) {
  Published<bool> isEditing{false};
  auto counter = [](std::string name) {
    return Component("Counter", [name](Scope& scope) {
      auto taps = scope.state<int>("taps", 0);
      return Button(name + " " + std::to_string(taps.get()), [taps] { taps.set(taps.get() + 1); });
    });
  };
  Host host([&](Scope&) {
    // Both branches give a component named "Counter" in the same place, so only the branch it came
    // from can tell their states apart.
    return Either(isEditing.get(), [&] { return counter("edit"); }, [&] { return counter("view"); });
  });
  TestDriver driver(host);
  // Leaves the view branch at 1. State shared between the branches would therefore show up as
  // "edit 1" below, and state kept for the absent branch as "view 1" at the end.
  driver.tap(byText("view 0"));
  isEditing.set(true);
  driver.drain();
  EXPECT_TRUE(driver.exists(byText("edit 0")));
  isEditing.set(false);
  driver.drain();
  EXPECT_TRUE(driver.exists(byText("view 0"))) << "a branch that left starts afresh";
}

TEST_F(HostFixture, OnChangeComparesValuesAndNeverFiresForTheFirst) {
  Published<int> value{1};
  std::vector<std::pair<int, int>> changes;
  Host host([&](Scope&) {
    return Text("v").onChange<int>(value.get(), [&](const int& old, const int& now) { changes.emplace_back(old, now); });
  });
  TestDriver driver(host);
  value.set(1);  // published, but equal
  driver.drain();
  value.set(2);
  driver.drain();
  value.set(2);
  driver.drain();
  // The first value, 1, only serves as the base for comparison. Assigning 1 again and assigning 2
  // a second time both publish but compare equal, so the step from 1 to 2 is the single entry.
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, 2}}));
}

TEST_F(HostFixture, ViewsReadTheNewValueAndNeverRebuildInsideADelivery) {
  Published<int> tempo{120};
  std::vector<std::uint64_t> buildsSeenByTheSubscriber;
  Host host([&](Scope&) { return Text(std::to_string(tempo.get())); });
  TestDriver driver(host);
  // The subscriber notes how many builds there were at the moment it is called. Only the last
  // entry is compared below, the one made while 90 is delivered.
  auto subscription = tempo.sink([&](const int&) { buildsSeenByTheSubscriber.push_back(host.buildCount()); });
  const auto builds = host.buildCount();
  // The change is made inside a main queue job, as application code would make it. If the count
  // before is n, the subscriber must still see n during the delivery, and the drain must end with
  // n + 1.
  mainQueue().async([&] { tempo.set(90); });
  driver.drain();
  EXPECT_EQ(driver.the(byKind(Kind::Text)).textValue(), "90");
  EXPECT_EQ(buildsSeenByTheSubscriber.back(), builds);
  EXPECT_EQ(host.buildCount(), builds + 1);
}

TEST_F(HostFixture, ATaskSleepsOnTheVirtualClockAndIsCancelledWhenItsViewDisappears) {
  Published<bool> isShown{true};
  Host host([&](Scope&) {
    return VStack(When(isShown.get(), [&] {
      return Text("ticking").task([&](TaskContext& context) -> Task {
        // The loop has no end of its own. A cancelled sleep is its only way out, so the result of
        // each sleep has to be checked before the next tick is written.
        for (int tick = 1;; ++tick) {
          if (co_await context.sleep(1.0) == SleepResult::Cancelled) {
            journal.push_back("cancelled");
            co_return;
          }
          journal.push_back("tick " + std::to_string(tick));
        }
      });
    }));
  });
  TestDriver driver(host);
  // The sleeps end at 1.0 and 2.0 on the virtual clock. At 0.5 nothing has happened yet, and the
  // next advance reaches 2.5, which gives exactly two ticks.
  driver.advance(0.5);
  EXPECT_TRUE(journal.empty());
  driver.advance(2.0);
  EXPECT_EQ(journal, (Journal{"tick 1", "tick 2"}));
  // The task is now waiting for the tick at 3.0. Removing its view wakes that sleep as cancelled,
  // and going on to 5.5 adds no further entry.
  isShown.set(false);
  driver.drain();
  driver.advance(3.0);
  EXPECT_EQ(journal, (Journal{"tick 1", "tick 2", "cancelled"}));
}

TEST_F(HostFixture, EventsForKeysThatAreGoneAreDroppedWithALoggedLine) {
  Published<bool> isShown{true};
  int taps = 0;
  Host host([&](Scope&) {
    return VStack(When(isShown.get(), [&] { return Button("tap me", [&] { ++taps; }); }));
  });
  TestDriver driver(host);
  // Kept as a string of its own, because the node it is taken from leaves the tree with the next
  // drain.
  const std::string key = driver.the(byKind(Kind::Button)).key();
  isShown.set(false);
  driver.drain();
  // The capture starts after the button has left, so the single line expected below can only come
  // from the dispatch.
  LogCapture capture;
  EXPECT_FALSE(host.dispatch(key, Action::Tap));
  EXPECT_EQ(taps, 0);
  ASSERT_EQ(capture.consoleLines().size(), 1u);
  EXPECT_EQ(capture.consoleLines()[0], "ui: dropped event tap for unknown key " + key);

  isShown.set(true);
  driver.drain();
  // The button is back and its key is known, but it accepts neither a text nor a selection.
  // dispatch then answers false and must not fall back to the tap action.
  EXPECT_FALSE(host.dispatch(driver.the(byKind(Kind::Button)).key(), Action::SetText, "x"));
  EXPECT_FALSE(host.dispatch(driver.the(byKind(Kind::Button)).key(), Action::Select, "not a number"));
  EXPECT_EQ(taps, 0);
}

TEST_F(HostFixture, RenderersGetOneSnapshotPerJobThatChangedSomething) {
  Published<int> value{0};
  Host host([&](Scope&) { return Text(std::to_string(value.get())); });
  std::vector<Value> snapshots;
  std::vector<Value> texts;
  // This test has no TestDriver, so it starts the host before adding renderers and drains the loop
  // by hand.
  host.start();
  auto registration = host.addRenderer([&](const Value& snapshot) { snapshots.push_back(snapshot); });
  auto textRegistration = host.addUpdateRenderer([&](const Host::Update& update) {
    // An update carries its document as serialized text. It is parsed here so that it can be
    // compared with the snapshots as a value and not by its spelling.
    texts.push_back(Value::parse(*update.text));
    EXPECT_EQ(texts.back()["version"], update.version);
  });
  ASSERT_EQ(snapshots.size(), 1u);  // the current tree at once
  // Both assignments share one main queue job, so they lead to a single rebuild after it. The
  // renderers see 0 and then 2, and never the 1 in between.
  mainQueue().async([&] {
    value.set(1);
    value.set(2);
  });
  loop.drain();
  loop.drain();  // nothing changed: no new snapshot
  ASSERT_EQ(snapshots.size(), 2u);
  EXPECT_EQ(snapshots[1]["root"]["text"], "2");
  EXPECT_EQ(snapshots[1]["version"].get<int>(), snapshots[0]["version"].get<int>() + 1);
  // The text node is the same one with new content, so its key stays stable across snapshots.
  EXPECT_EQ(snapshots[1]["root"]["key"], snapshots[0]["root"]["key"]);
  // The vectors match from the first element on, so an update renderer also receives the current
  // tree when it is added.
  EXPECT_EQ(texts, snapshots) << "both forms carry the same documents";
}

TEST_F(HostFixture, AnUpdateCarriesThePatchOfWhatTheRebuildReplaced) {
  Published<int> left{0};
  Published<int> right{0};
  Host host([&](Scope&) {
    return VStack(Component("Left", [&](Scope&) { return Text("left " + std::to_string(left.get())); }),
                  Component("Right", [&](Scope&) { return VStack(Text("right"), Text(std::to_string(right.get()))); }));
  });
  std::vector<Host::Update> updates;
  host.start();
  auto registration = host.addUpdateRenderer([&](const Host::Update& update) { updates.push_back(update); });
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_FALSE(updates[0].patch) << "the first tree goes whole";

  right.set(5);
  loop.drain();
  ASSERT_EQ(updates.size(), 2u);
  // A patch is optional, so its presence is asserted before it is dereferenced.
  ASSERT_TRUE(updates[1].patch);
  const Value patch = Value::parse(*updates[1].patch);
  EXPECT_EQ(patch["version"], updates[1].version);
  // The patch names the version it starts from as well as the one it leads to. The base here is
  // the whole tree sent first.
  EXPECT_EQ(patch["base"], updates[0].version);
  // Right holds the fixed text "right" and the number. Its body runs as a whole, but only the
  // number differs from 0 to 5, so a single node is replaced.
  ASSERT_EQ(patch["replace"].size(), 1u) << patch.dump();
  EXPECT_EQ(patch["replace"][0]["node"]["text"], "5") << "the text that changed, not its component's subtree";

  // No published value changed here. The request alone still produces an update, and that update
  // has no patch even though the content is the same.
  host.setNeedsRebuild();
  loop.drain();
  ASSERT_EQ(updates.size(), 3u);
  EXPECT_FALSE(updates[2].patch) << "a whole rebuild goes whole";
}

// Each change, made with the check on (which applies every patch to the tree before and
// compares it with the whole text), goes out as the patch of the nodes it changed.
TEST_F(HostFixture, EachChangeGoesOutAsThePatchOfTheNodesItChanged) {
  Published<int> count{0};
  Published<int> rows{2};
  Published<bool> isEditing{false};
  Published<NavigationPath> path;
  Host host([&](Scope&) {
    Node counter = Component("Counter", [&](Scope&) { return VStack(Text("counter"), Text(std::to_string(count.get())).id("count")); });
    Node list = Component("Rows", [&](Scope&) {
      std::vector<Node> made;
      // Each row has an identity of its own, so a third row leaves the first two unchanged, and
      // what differs is the list of children in the section.
      for (int row = 0; row < rows.get(); ++row) made.push_back(Text("row " + std::to_string(row)).identity("row" + std::to_string(row)));
      return List(Section(Text("Rows"), std::move(made)));
    });
    Node editor = Component("Editor", [&](Scope&) {
      const bool editing = isEditing.get();
      Node text = Text(editing ? "editing" : "viewing").navigationTitle(editing ? "Edit" : "View");
      text.toolbar({ToolbarItem(ToolbarPlacement::TopBarTrailing, Button(editing ? "Done" : "Edit", [] {}).id("edit"))});
      return text;
    });
    return VStack(Text("Journal"), NavigationStack(binding(path), VStack(std::move(counter), std::move(list), std::move(editor)))
                                       .navigationDestination<int>([](const int& value) { return Text("screen " + std::to_string(value)); }));
  });
  std::vector<Host::Update> updates;
  TestDriver driver(host);
  auto registration = host.addUpdateRenderer([&](const Host::Update& update) { updates.push_back(update); });

  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<std::string> replaced;  // the kinds of the nodes the patch replaces, in tree order
  };
  // The cases run in order on one host and build on each other: the screen pushed by the fourth is
  // still on top when the fifth changes the count under it, and the last one takes it away.
  const std::vector<Case> cases = {
      {"a text inside a component", [&] { count.set(1); }, {"Text"}},
      {"a row more: the section that holds the rows", [&] { rows.set(3); }, {"Section"}},
      {"a title and a bar item: the bar", [&] { isEditing.set(true); }, {"NavigationBar", "Text"}},
      {"a pushed screen: the stack",
       [&] {
         NavigationPath pushed;
         pushed.append(7);
         path.set(pushed);
       },
       {"NavigationStack"}},
      {"the screen under it changes: nothing shown", [&] { count.set(2); }, {}},
      {"back: the stack", [&] { path.set(NavigationPath()); }, {"NavigationStack"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Before the first case this also drops the whole tree that the renderer received when it was
    // added. After it, each case sees only its own updates.
    updates.clear();
    c.change();
    driver.drain();
    // A change under a covering screen may send no update at all or one whose patch replaces
    // nothing. Both leave the shown tree as it was, so either is accepted.
    if (c.replaced.empty()) {
      EXPECT_TRUE(updates.empty() || (updates.back().patch && Value::parse(*updates.back().patch)["replace"].empty()));
      continue;
    }
    ASSERT_EQ(updates.size(), 1u);
    ASSERT_TRUE(updates[0].patch);
    const Value patch = Value::parse(*updates[0].patch);
    std::vector<std::string> kinds;
    // The kinds are collected in the patch's own order, so the comparison also checks that
    // replacements come in tree order, with the bar before the text of the screen below it.
    for (const Value& replacement : patch["replace"]) kinds.push_back(replacement["node"]["kind"].get<std::string>());
    EXPECT_EQ(kinds, c.replaced) << patch.dump();
    // A patch is only worth sending if it is shorter than the whole text.
    EXPECT_LT(updates[0].patch->size(), updates[0].text->size());
  }
}

TEST_F(HostFixture, AValueWithoutADestinationShowsNothingAndWarnsOnce) {
  Published<NavigationPath> path;
  Host host([&](Scope&) {
    // Only int has a destination, so a string on the path has no screen to show.
    return NavigationStack(binding(path), Text("root")).navigationDestination<int>([](const int&) { return Text("number"); });
  });
  TestDriver driver(host);
  LogCapture capture;
  path.modify([](NavigationPath& p) { p.append(std::string("unregistered")); });
  driver.drain();
  // The string stays on the path beneath the 7, so this rebuild meets it again and must not log a
  // second line.
  path.modify([](NavigationPath& p) { p.append(7); });
  driver.drain();
  EXPECT_TRUE(driver.exists(byText("number")));
  // Takes the 7 away and leaves the string on top. Its screen is empty, and the root must not show
  // through as if the path were empty.
  driver.goBack();
  EXPECT_FALSE(driver.exists(byText("root")));
  ASSERT_EQ(capture.consoleLines().size(), 1u);
  // Only the start of the type name is matched, because the full name of std::string differs
  // between standard libraries.
  EXPECT_NE(capture.consoleLines()[0].find("no navigation destination for std::"), std::string::npos)
      << capture.consoleLines()[0];
}

TEST_F(HostFixture, DismissingASheetCommitsItsFocusedFieldThenReleasesItsModel) {
  Published<bool> isShowing{true};
  std::string committed;
  Host host([&](Scope&) {
    return Text("screen").sheet(binding(isShowing), [&] {
      return Component("Sheet", [&](Scope& scope) {
        scope.stateObject<Model>("model", [&] { return std::make_shared<Model>(journal, "sheet"); });
        auto text = scope.state<std::string>("text", "");
        // An empty optional means that no field has the focus; the value 1 stands for the one
        // field of this sheet.
        auto focus = scope.state<std::optional<int>>("focus", std::nullopt);
        // Typing gives the field the focus, which turns the state from empty to 1. Losing it
        // empties the state again, and that change is what copies the text out to committed.
        return TextField("Note", text)
            .focused(focus, 1)
            .onChange<std::optional<int>>(focus.get(), [&, text](const std::optional<int>&, const std::optional<int>& now) {
              if (!now) committed = text.get();
            });
      });
    }, {Detent::Medium, Detent::Large});
  });
  TestDriver driver(host);
  EXPECT_EQ(driver.the(byKind(Kind::Sheet)).prop("detents"), (Value{"medium", "large"}));
  driver.type(byPlaceholder("Note"), "half a thought");
  EXPECT_EQ(driver.the(byPlaceholder("Note")).prop("focused"), true);

  // The loss of focus has to be handled while the sheet's component still exists, because the text
  // and the change action are part of it. If the sheet were removed first, committed would stay
  // empty.
  driver.dismissSheet();

  EXPECT_EQ(committed, "half a thought");
  EXPECT_FALSE(isShowing.get());
  EXPECT_FALSE(driver.exists(byKind(Kind::Sheet)));
  EXPECT_EQ(journal, (Journal{"sheet.init", "sheet.deinit", "sheet.queued"}));
}

TEST_F(HostFixture, AChangeOfColourSchemeRebuildsWithTheOtherSideOfEachColour) {
  // The first colour belongs to the light scheme and the second to the dark one. Both are opaque,
  // so white gives #FFFFFFFF and black #000000FF, with the alpha in the last two digits.
  const Color dynamic(Rgba{1, 1, 1, 1}, Rgba{0, 0, 0, 1});
  Host host([&](Scope& scope) {
    return Text(std::string(colorSchemeName(scope.colorScheme()))).foreground(dynamic);
  });
  TestDriver driver(host);
  EXPECT_EQ(driver.the(byKind(Kind::Text)).prop("foreground"), "#FFFFFFFF");
  // No published value changes here, so the rebuild has to come from the scheme itself.
  host.setColorScheme(ColorScheme::Dark);
  driver.drain();
  EXPECT_EQ(driver.the(byKind(Kind::Text)).prop("foreground"), "#000000FF");
  EXPECT_EQ(driver.the(byKind(Kind::Text)).textValue(), "dark");
}

TEST_F(HostFixture, ABodyThatThrowsFailsItsJobAndTheNextChangeRebuildsAgain) {
  Published<int> value{0};
  Host host([&](Scope&) {
    // The value is read before the throw, so the failed run has still depended on it.
    if (value.get() == 1) throw std::runtime_error("bad body");
    return Text(std::to_string(value.get()));
  });
  TestDriver driver(host);
  value.set(1);
  // The exception leaves through drain, so a failing body reaches whoever runs the loop instead of
  // being swallowed.
  EXPECT_THROW(driver.drain(), std::runtime_error);
  // The host must still react to this value after the failed build. If it had stopped following
  // it, the tree would stay at "0".
  value.set(2);
  driver.drain();
  EXPECT_EQ(driver.the(byKind(Kind::Text)).textValue(), "2");
}

TEST_F(HostFixture, EnvironmentObjectsReachEveryComponent) {
  auto shared = std::make_shared<std::string>("coordinator");
  Host host([&](Scope&) {
    return VStack(Component("Inner", [](Scope& scope) { return Text(*scope.environmentObject<std::string>()); }));
  });
  // Stored before the driver is created, because Inner dereferences the object as soon as its body
  // runs. The object is looked up by its type, here std::string.
  host.environment().set(shared);
  TestDriver driver(host);
  EXPECT_TRUE(driver.exists(byText("coordinator")));
}


// ---- Rebuilding only what changed ----

// How many times each body ran, by name, leaving out the driver's check (which runs them all).
using Runs = std::map<std::string, int>;
// A body that does not run adds no entry, so comparing whole maps also proves which bodies were
// left alone.
void count(Runs& runs, Scope& scope, const std::string& name) {
  if (!scope.host().isCheckBuild()) ++runs[name];
}

TEST_F(HostFixture, AChangeRunsOnlyTheBodiesThatReadIt) {
  Published<int> left{0};
  Published<int> right{0};
  Published<int> unread{0};
  Runs runs;
  // The published value is captured by reference and read inside the component's body, so the read
  // counts for that component and not for the root that calls this helper.
  auto counter = [&runs](std::string name, Published<int>& value) {
    return Component(name, [&runs, &value, name](Scope& scope) {
      count(runs, scope, name);
      auto taps = scope.state<int>("taps", 0);
      return Button(name + " " + std::to_string(value.get()) + "/" + std::to_string(taps.get()),
                    [taps] { taps.set(taps.get() + 1); })
          .id(name);
    });
  };
  Host host([&](Scope& scope) {
    count(runs, scope, "root");
    return VStack(counter("left", left), counter("right", right));
  });
  TestDriver driver(host);

  struct Case {
    const char* name;
    std::function<void()> change;
    Runs ran;
    std::vector<std::string> shown;
  };
  // The cases share one host, so the expected texts carry over: left stays at 1 and right keeps
  // its tap. Assigning an equal value still runs the body that read it, although its text comes
  // out the same. The root passes the values on without reading them, so it appears in no expected
  // map.
  const std::vector<Case> cases = {
      {"a value one body read", [&] { left.set(1); }, {{"left", 1}}, {"left 1/0", "right 0/0"}},
      {"the view state of one component", [&] { driver.tap(byId("right")); }, {{"right", 1}}, {"left 1/0", "right 0/1"}},
      {"an equal value assigned again", [&] { left.set(1); }, {{"left", 1}}, {"left 1/0", "right 0/1"}},
      {"a value no body read", [&] { unread.set(5); }, {}, {"left 1/0", "right 0/1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runs.clear();
    c.change();
    driver.drain();
    EXPECT_EQ(runs, c.ran);
    EXPECT_EQ(driver.texts(byKind(Kind::Button)), c.shown);
  }
  const auto version = host.version();
  unread.set(6);
  driver.drain();
  EXPECT_EQ(host.version(), version) << "nothing shown changed: no snapshot";
}

TEST_F(HostFixture, AComponentItsParentMakesAgainIsReusedWhenItsCapturesAreTheSame) {
  Published<int> heading{0};
  auto model = std::make_shared<int>(7);
  Runs runs;
  Host host([&](Scope& scope) {
    count(runs, scope, "root");
    // Read into a local so that the second child captures a plain number. The change reaches that
    // child through its captures and not through a read of its own.
    const int shown = heading.get();
    return VStack(Text("heading " + std::to_string(shown)),
                  Component("SameModel", [&runs, model](Scope& inner) {
                    count(runs, inner, "same model");
                    return Text("model " + std::to_string(*model));
                  }),
                  Component("CapturedValue", [&runs, shown](Scope& inner) {
                    count(runs, inner, "captured value");
                    return Text("captured " + std::to_string(shown));
                  }));
  });
  TestDriver driver(host);
  runs.clear();
  heading.set(1);
  driver.drain();
  // The root runs and makes both children again. The captures of SameModel are the same reference
  // and the same shared pointer, so its body is skipped; shown went from 0 to 1 in CapturedValue,
  // so reusing that one would leave an old text on screen.
  EXPECT_EQ(runs, (Runs{{"root", 1}, {"captured value", 1}}));
  EXPECT_EQ(driver.texts(byKind(Kind::Text)), (std::vector<std::string>{"heading 1", "model 7", "captured 1"}));
}

TEST_F(HostFixture, HiddenContentIsNotRebuiltWhileHiddenAndIsReusedWhenShownUnchanged) {
  Published<int> selected{0};
  Published<int> ticks{0};
  Runs runs;
  Host host([&](Scope&) {
    Node one = Component("One", [&](Scope& scope) {
      count(runs, scope, "one");
      return Text("one");
    });
    Node two = Component("Two", [&](Scope& scope) {
      count(runs, scope, "two");
      return Text("ticks " + std::to_string(ticks.get())).onAppear([&] { journal.push_back("two.appear"); });
    });
    return TabView(binding(selected), {TabItem{0, "One", "metronome", "one_tab", std::move(one)},
                                       TabItem{1, "Two", "heart", "two_tab", std::move(two)}});
  });
  TestDriver driver(host);
  // Shows the second tab once, so that its body has run and read ticks before it is hidden. The
  // changes below then concern content that was really built.
  driver.selectTab("two_tab");
  driver.selectTab("one_tab");
  runs.clear();
  const auto builds = host.buildCount();
  for (int tick = 1; tick <= 100; ++tick) {
    ticks.set(tick);
    driver.drain();
  }
  EXPECT_EQ(host.buildCount(), builds) << "a change that only hidden content read rebuilds nothing";

  // Being shown brings the hidden content up to date with a single run, however many of the
  // hundred changes it missed.
  driver.selectTab("two_tab");
  EXPECT_EQ(runs, (Runs{{"two", 1}})) << "once, when shown";
  EXPECT_TRUE(driver.exists(byText("ticks 100")));
  driver.selectTab("one_tab");
  driver.selectTab("two_tab");
  EXPECT_EQ(runs, (Runs{{"two", 1}})) << "shown again unchanged: the kept subtrees";
  // One entry comes from the visit before the counting and two from the visits after it. The last
  // visit ran no body, so appearing does not depend on a rebuild.
  EXPECT_EQ(journal, (Journal{"two.appear", "two.appear", "two.appear"})) << "it appears at each showing";
}

TEST_F(HostFixture, AScreenInsideAStackRebuildsAloneAndTheBarFollowsItsItemsAndTitle) {
  Published<bool> isEditing{false};
  Runs runs;
  Host host([&](Scope& scope) {
    count(runs, scope, "root");
    Node header = Component("Header", [&](Scope& inner) {
      count(runs, inner, "header");
      return NavigationLink(std::string("detail"), Text("open"))
          .toolbar({ToolbarItem(ToolbarPlacement::TopBarLeading, Button("Add", [] {}).id("add"))});
    });
    Node editor = Component("Editor", [&](Scope& inner) {
      count(runs, inner, "editor");
      const bool editing = isEditing.get();
      Node text = Text(editing ? "editing" : "viewing").navigationTitle(editing ? "Edit" : "View");
      // The bar item exists only while editing, so the editor's own rebuild has to add it to the
      // bar and take it away again.
      if (editing) text.toolbar({ToolbarItem(ToolbarPlacement::TopBarTrailing, Button("Done", [&] { isEditing.set(false); }).id("done"))});
      return text;
    });
    return NavigationStack(VStack(std::move(header), std::move(editor)))
        .navigationDestination<std::string>([](const std::string& name) { return Text("screen " + name); });
  });
  TestDriver driver(host);
  // Looks only at buttons inside the bar, in the order in which the tree holds them.
  const auto barItems = [&] { return driver.texts(byKind(Kind::Button).within(byKind(Kind::NavigationBar))); };
  EXPECT_EQ(barItems(), (std::vector<std::string>{"Add"}));
  runs.clear();

  isEditing.set(true);
  driver.drain();
  // The bar lies outside the editor's component, yet it changes without the root or the header
  // running: the header's Add item comes from its kept subtree.
  EXPECT_EQ(runs, (Runs{{"editor", 1}}));
  EXPECT_EQ(driver.the(byKind(Kind::NavigationBar)).prop("title"), "Edit");
  EXPECT_EQ(barItems(), (std::vector<std::string>{"Add", "Done"})) << "in tree order";

  driver.tap(byText("open"));
  driver.goBack();
  EXPECT_EQ(barItems(), (std::vector<std::string>{"Add", "Done"})) << "the covered screen kept its items";
  // The action of Done sets isEditing to false, which removes the very button that was tapped and
  // restores the title.
  driver.tap(byId("done"));
  EXPECT_EQ(driver.the(byKind(Kind::NavigationBar)).prop("title"), "View");
  EXPECT_EQ(barItems(), (std::vector<std::string>{"Add"}));
  // The map was cleared after the first build, and indexing it gives 0 for a name that is absent,
  // so 0 means no run since then.
  EXPECT_EQ(runs["header"], 0) << "the header never ran again";
}

TEST_F(HostFixture, TheCheckAgainstAFullBuildNamesAReadTheHostCouldNotSee) {
  // A plain int, so reading it in a body leaves no trace that the host could follow.
  int unpublished = 0;
  Published<int> published{0};
  Host host([&](Scope&) {
    return VStack(Component("Unseen", [&](Scope&) { return Text("unseen " + std::to_string(unpublished)); }),
                  Component("Seen", [&](Scope&) { return Text("seen " + std::to_string(published.get())); }));
  });
  TestDriver driver(host);
  // This change alone causes no rebuild. The next line does, but only for Seen, so Unseen keeps
  // the text with 0 while the driver's full build arrives at 1.
  unpublished = 1;
  published.set(1);
  try {
    driver.drain();
    ADD_FAILURE() << "the check let a stale subtree through";
  } catch (const std::logic_error& error) {
    // The message must show both sides of the difference, the kept text and the one from the full
    // build, so that the component at fault can be found.
    const std::string message = error.what();
    EXPECT_NE(message.find(R"("text":"unseen 0")"), std::string::npos) << message;
    EXPECT_NE(message.find(R"("text":"unseen 1")"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace tarn::ui
