/*
 * Builds small screens from the view functions and drives them through TestDriver as a user would,
 * by tapping, typing, swiping and choosing. A gesture finds its node by query and runs an action,
 * which writes a binding or adds a line to the journal; the tests then check the model, the
 * journal and the rebuilt tree. When a test changes a Published value itself, it drains the loop
 * before it looks at the tree. Queries that fit no usable node throw std::runtime_error.
 */
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/reactive/Published.h"
#include "platform/ui/PublishedBinding.h"
#include "platform/ui/Views.h"

namespace tarn::ui {
namespace {

using Journal = std::vector<std::string>;

// Each test builds one screen from `view` and drives it.
struct DriverFixture : ::testing::Test {
  // Members are destroyed in reverse order: the driver goes before the host it was built on, and
  // the host before the view its closure calls and before the loop.
  VirtualMainLoop loop;
  Journal journal;
  std::function<Node(Scope&)> view;
  std::unique_ptr<Host> host;
  std::unique_ptr<TestDriver> driver;

  // The host gets a closure that calls the stored view, so the body lives in the fixture and is
  // run again on each rebuild. The returned driver belongs to the fixture.
  TestDriver& show(std::function<Node(Scope&)> body) {
    view = std::move(body);
    host = std::make_unique<Host>([this](Scope& scope) { return view(scope); });
    driver = std::make_unique<TestDriver>(*host);
    return *driver;
  }
  // Gives an action that appends the line to the journal when it runs. The line is captured by
  // value because the action runs long after this call has returned.
  std::function<void()> note(std::string line) {
    return [this, line] { journal.push_back(line); };
  }
};

TEST_F(DriverFixture, TapsReachTheNearestNodeThatTakesThemAndALongPressNeverAlsoTaps) {
  auto& ui = show([this](Scope&) {
    return VStack(Button(note("tap"), Label("Play", "play.fill")).onLongPressGesture(note("long")).id("play"),
                  Text("plain"));
  });
  // The query matches the label, which takes no tap itself, so the tap climbs to the enclosing
  // button.
  ui.tap(byText("Play"));  // the label inside the button
  ui.longPress(byId("play"));
  EXPECT_EQ(journal, (Journal{"tap", "long"}));
  // Neither the text nor the stack around it takes a tap, so the climb ends without a target and
  // the driver throws.
  EXPECT_THROW(ui.tap(byText("plain")), std::runtime_error);
}

TEST_F(DriverFixture, AButtonStyleSeesThePressedState) {
  auto& ui = show([this](Scope&) {
    // The style is a function of the label and the pressed state, so a press shows up as a changed
    // child: opacity 0.25 while held and 1.0 otherwise.
    return Button(note("tap"), Image("minus")).id("minus").buttonStyle([](Node label, bool isPressed) {
      return std::move(label).opacity(isPressed ? 0.25 : 1.0);
    });
  });
  EXPECT_EQ(ui.the(byId("minus")).prop("pressed"), false);
  // Puts the finger down without lifting it, so the pressed state lasts until the tap below ends
  // it.
  ui.press(byId("minus"), ui::Finger::Down);
  EXPECT_EQ(ui.the(byId("minus")).prop("pressed"), true);
  EXPECT_EQ(ui.the(byId("minus")).children().front().prop("opacity"), 0.25);
  ui.tap(byId("minus"));
  EXPECT_EQ(ui.the(byId("minus")).prop("pressed"), false);
  // The press and the tap that followed gave one action, not two.
  EXPECT_EQ(journal, (Journal{"tap"}));
}

TEST_F(DriverFixture, TogglesWriteTheirBinding) {
  Published<bool> isOn{false};
  auto& ui = show([&](Scope&) { return Toggle("Tap Tempo", binding(isOn)).id("tap_tempo"); });
  ui.toggle(byId("tap_tempo"));
  EXPECT_TRUE(isOn.get());
  EXPECT_EQ(ui.the(byId("tap_tempo")).prop("isOn"), true);
  // The toggle is on at this point, so a second flip through its label turns it off again.
  ui.toggle(byText("Tap Tempo"));  // the label finds its toggle
  EXPECT_FALSE(isOn.get());
}

TEST_F(DriverFixture, TextFieldsBindTextSubmitAndFollowTheirFocusValue) {
  // Names the fields for the shared focus value: a field is focused while the value equals its own
  // enumerator, and nullopt means that no field is.
  enum class Field { Name, Note };
  Published<std::string> name{"Scales"};
  Published<std::string> note{""};
  Published<std::optional<Field>> focus{std::nullopt};
  auto& ui = show([&](Scope&) {
    return VStack(TextField("", binding(name)).id("name_field").focused(binding(focus), Field::Name)
                      .keyboard(Keyboard::DecimalPad).submitLabel(SubmitLabel::Done).onSubmit(this->note("submit name")),
                  TextField("Add note", binding(note)).axis(Axis::Vertical).focused(binding(focus), Field::Note)
                      .submitLabel(SubmitLabel::Return).onSubmit(this->note("submit note")));
  });
  EXPECT_EQ(ui.the(byId("name_field")).prop("keyboard"), "decimalPad");
  // Typing appends to the text already there, "Scales" plus " in thirds", and also moves the focus
  // to the field.
  ui.type(byId("name_field"), " in thirds");
  EXPECT_EQ(name.get(), "Scales in thirds");
  EXPECT_EQ(focus.get(), Field::Name);

  ui.focus(byPlaceholder("Add note"));  // moving the focus
  EXPECT_EQ(focus.get(), Field::Note);
  // Both fields follow one focus value, so giving it to the second field takes it from the first.
  EXPECT_EQ(ui.the(byId("name_field")).prop("focused"), false);

  ui.type(byPlaceholder("Add note"), "slow");
  // Submitting runs the field's action in either case; what differs is the focus afterwards. The
  // vertical field keeps it and the single-line one sets it to nullopt.
  ui.submit(byPlaceholder("Add note"));
  EXPECT_EQ(focus.get(), Field::Note) << "a growing field keeps the keyboard on submit";
  ui.focus(byId("name_field"));
  ui.submit(byId("name_field"));
  EXPECT_EQ(focus.get(), std::nullopt) << "a single-line field ends editing on submit";
  EXPECT_EQ(journal, (Journal{"submit note", "submit name"}));

  focus.set(Field::Note);  // the model moves the focus
  // The change came from the model and not from a gesture, so the tree shows it once the loop has
  // run the rebuild.
  ui.drain();
  EXPECT_EQ(ui.the(byPlaceholder("Add note")).prop("focused"), true);
  ui.blur(byPlaceholder("Add note"));
  EXPECT_EQ(focus.get(), std::nullopt);
}

TEST_F(DriverFixture, SegmentedPickersShowAndSetTheirSelection) {
  Published<int> range{30};
  auto& ui = show([&](Scope&) {
    return Picker<int>("Time Range", binding(range), {{"7 Days", 7}, {"30 Days", 30}, {"12 Months", 365}}).id("range");
  });
  // The prop is the position among the segments, not the bound value: 30 is the second entry,
  // hence index 1.
  EXPECT_EQ(ui.the(byId("range")).prop("selectedIndex"), 1);
  ui.selectSegment(byId("range"), "12 Months");
  EXPECT_EQ(range.get(), 365);
  range.set(0);  // a value with no segment
  ui.drain();
  // No segment has the value 0, so the index becomes null instead of falling back to the first
  // one. The three segments stay in the tree.
  EXPECT_EQ(ui.the(byId("range")).prop("selectedIndex"), nullptr);
  EXPECT_EQ(ui.find(byKind(Kind::Segment).within(byId("range"))).size(), 3u);
}

TEST_F(DriverFixture, MenusListEntriesAndSubmenusAndCloseWhenOneIsChosen) {
  auto& ui = show([this](Scope&) {
    return Menu(Image("arrow.up.arrow.down"),
                {MenuButton("Name", note("name"), "textformat"),
                 Submenu("Most Practiced", "hourglass",
                         {MenuButton("Last 7 days", note("7")), MenuButton("Last 30 days", note("30"))}),
                 MenuButton("92", note("92"), std::nullopt, "100%", "tempo 92")})
        .id("sort_order_menu");
  });
  EXPECT_THROW(ui.tap(byText("Name")), std::runtime_error) << "entries of a closed menu are not shown";
  // The path is walked from the closed menu: open it, enter the submenu, then choose the entry
  // there. Choosing runs the action and closes the menu again, so the next choose starts from a
  // closed menu too.
  ui.choose(byId("sort_order_menu"), {"Most Practiced", "Last 30 days"});
  EXPECT_EQ(ui.the(byId("sort_order_menu")).prop("open"), false);
  ui.choose(byId("sort_order_menu"), {"92"});
  EXPECT_EQ(journal, (Journal{"30", "92"}));
  // Reading a node is possible while its menu is closed; tapping it, as tried above, is not.
  const Node& entry = ui.the(byLabel("tempo 92"));
  EXPECT_EQ(entry.prop("subtitle"), "100%");
  EXPECT_EQ(ui.the(byText("Name")).prop("systemImage"), "textformat");
  // The path has to end at an entry. This one stops at a submenu, which has no action to run.
  EXPECT_THROW(ui.choose(byId("sort_order_menu"), {"Most Practiced"}), std::runtime_error);
}

TEST_F(DriverFixture, AMenuWithAPrimaryActionRunsItOnTapAndOpensOnLongPress) {
  auto& ui = show([this](Scope&) {
    return Menu(Image("stopwatch").id("face"), {MenuButton("Save", note("save"))}).primaryAction(note("primary"));
  });
  // The face is an image inside the menu, so both gestures climb to the menu. With a primary
  // action a tap runs that and leaves the menu closed, which leaves the long press to open it.
  ui.tap(byId("face"));
  EXPECT_EQ(ui.the(byKind(Kind::Menu)).prop("open"), false);
  ui.longPress(byId("face"));
  EXPECT_EQ(ui.the(byKind(Kind::Menu)).prop("open"), true);
  ui.tap(byText("Save"));
  EXPECT_EQ(journal, (Journal{"primary", "save"}));
}

TEST_F(DriverFixture, CollapsibleSectionsHideTheirRowsAndKeepTheirHeader) {
  auto& ui = show([](Scope& scope) {
    // The state is kept under its name between rebuilds, so false is just the starting value. The
    // button's closure holds its own copy of the handle and still reaches the same state.
    auto isExpanded = scope.state<bool>("archive", false);
    return List(Section(Button([isExpanded] { isExpanded.set(!isExpanded.get()); }, Text("Archive")),
                        {Text("Old piece")}, isExpanded)
                    .id("archive"));
  });
  EXPECT_FALSE(ui.exists(byText("Old piece")));
  // The tap changes the state through the header's own button, whereas setExpanded below goes
  // through the section. Both write the same binding.
  ui.tap(byText("Archive"));
  EXPECT_TRUE(ui.exists(byText("Old piece")));
  ui.setExpanded(byId("archive"), false);
  EXPECT_FALSE(ui.exists(byText("Old piece")));
  EXPECT_EQ(ui.the(byId("archive")).prop("collapsible"), true);
}

TEST_F(DriverFixture, SwipeActionsRevealAndAFullSwipeRunsTheFirst) {
  auto& ui = show([this](Scope&) {
    return List(Text("Etude").id("row").swipeActions(
        {Button(note("unarchive"), Image("music.note.list")).label("unarchive"),
         Button(note("delete"), Image("trash")).label("delete")}));
  });
  EXPECT_THROW(ui.tap(byLabel("delete")), std::runtime_error) << "hidden until the row is swiped";
  // A full swipe runs the first action, unarchive, without showing the buttons. A reveal runs
  // nothing and makes them tappable.
  ui.swipe(byId("row"), Swipe::Full);
  ui.swipe(byId("row"), Swipe::Reveal);
  EXPECT_EQ(ui.the(byKind(Kind::SwipeActions)).prop("revealed"), true);
  ui.tap(byLabel("delete"));
  // Running one of the revealed actions hides the buttons again.
  EXPECT_EQ(ui.the(byKind(Kind::SwipeActions)).prop("revealed"), false);
  EXPECT_EQ(journal, (Journal{"unarchive", "delete"}));
}

TEST_F(DriverFixture, SwipeToDeleteRemovesRowsByPosition) {
  Published<std::vector<std::string>> notes{{"a", "b", "c"}};
  std::vector<std::vector<std::size_t>> deletions;
  auto& ui = show([&](Scope&) {
    std::vector<Node> rows;
    // Ties a row to its value instead of its position, so the remaining rows keep their identity
    // when one is removed.
    for (const auto& value : notes.get()) rows.push_back(Text(value).identity(value));
    std::vector<Node> content;
    content.push_back(TextField("Add note", Binding<std::string>::constant("")));
    // Positions count the rows handed to DeletableRows and not those of the section, so the add
    // field in front does not shift them: "b" is 1, not 2.
    for (auto& row : DeletableRows(std::move(rows), [&](const std::vector<std::size_t>& positions) {
           deletions.push_back(positions);
           notes.modify([&](std::vector<std::string>& list) {
             // Erases from the highest position down, assuming the positions are ascending. With
             // {0, 2}, erasing 0 first would move the third item to position 1 and leave 2 past
             // the end.
             for (auto it = positions.rbegin(); it != positions.rend(); ++it) list.erase(list.begin() + static_cast<long>(*it));
           });
         })) {
      content.push_back(std::move(row));
    }
    return List(Section(Text("Today"), std::move(content)));
  });
  EXPECT_EQ(ui.the(byText("b")).prop("deletable"), true);
  EXPECT_FALSE(ui.the(byPlaceholder("Add note")).accepts(Action::Delete)) << "the add field is no row to delete";
  ui.deleteRow(byText("b"));
  ui.deleteRow(byText("c"));
  // Both deletions report position 1: once "b" is gone, "c" has moved up from 2 to 1.
  EXPECT_EQ(deletions, (std::vector<std::vector<std::size_t>>{{1}, {1}}));
  // The section header is a Text node as well, so "Today" is listed along with the one note left.
  EXPECT_EQ(ui.texts(byKind(Kind::Text).within(byKind(Kind::List))), (std::vector<std::string>{"Today", "a"}));
}

TEST_F(DriverFixture, NavigationLinksPushAndTheBarCarriesTitleToolbarAndSearch) {
  Published<std::string> search{""};
  auto& ui = show([&](Scope&) {
    // The link carries a std::string, the type the destination below is registered for, and that
    // function builds the pushed screen from it.
    Node list = List(NavigationLink(std::string("Scales"), Text("Scales")).id("ExerciseRow"))
                    .navigationTitle("Practice")
                    .searchable(binding(search))
                    .toolbar({ToolbarItem(ToolbarPlacement::Automatic, Button(note("add"), Image("doc.badge.plus")).label("add item"))});
    return NavigationStack(std::move(list)).navigationDestination<std::string>([](const std::string& name) {
      return Text("practising " + name).navigationTitle(name).navigationBarTitleDisplayMode(TitleDisplayMode::Inline);
    });
  });
  const Node& bar = ui.the(byKind(Kind::NavigationBar));
  EXPECT_EQ(bar.prop("title"), "Practice");
  // The list declares the toolbar item, but it appears inside the navigation bar, as the title
  // does.
  EXPECT_EQ(ui.count(byKind(Kind::ToolbarItem).within(byKind(Kind::NavigationBar))), 1u);
  ui.tap(byLabel("add item"));
  ui.setText(byKind(Kind::SearchField), "sca");
  EXPECT_EQ(search.get(), "sca");

  ui.tap(byId("ExerciseRow"));
  EXPECT_TRUE(ui.exists(byText("practising Scales")));
  // The bar is looked up again because it now describes the pushed screen, which sets its own
  // title mode.
  EXPECT_EQ(ui.the(byKind(Kind::NavigationBar)).prop("titleDisplayMode"), "inline");
  // Depth counts the pushed screens, so the list alone would be 0.
  EXPECT_EQ(ui.the(byKind(Kind::NavigationStack)).prop("depth"), 1);
  EXPECT_FALSE(ui.exists(byKind(Kind::SearchField))) << "the search field belongs to the list screen";
  ui.goBack();
  EXPECT_TRUE(ui.exists(byId("ExerciseRow")));
  EXPECT_EQ(journal, (Journal{"add"}));
}

TEST_F(DriverFixture, TabsShowOnlyTheSelectedContentAndCarryTheirItems) {
  Published<int> selected{0};
  auto& ui = show([&](Scope&) {
    // The tabs have the values 0 and 2 at the positions 0 and 1, so mixing up value and position
    // would show.
    return TabView(binding(selected), {TabItem(0, "Practice", "metronome", "practice_tab", Text("list")),
                                    TabItem(2, "Thanks", "heart", "thanks_tab", Text("letter"))});
  });
  EXPECT_TRUE(ui.exists(byText("list")));
  EXPECT_FALSE(ui.exists(byText("letter")));
  EXPECT_EQ(ui.the(byId("thanks_tab")).prop("systemImage"), "heart");
  ui.selectTab("thanks_tab");
  // The binding receives the tab's value, 2, while the selectedIndex prop below gives its
  // position, 1.
  EXPECT_EQ(selected.get(), 2);
  EXPECT_TRUE(ui.exists(byText("letter")));
  EXPECT_EQ(ui.the(byKind(Kind::TabView)).prop("selectedIndex"), 1);
}

TEST_F(DriverFixture, AlertsWithATextFieldCloseThroughTheirDefaultButton) {
  Published<bool> isPresented{false};
  Published<std::string> name{""};
  auto& ui = show([&](Scope&) {
    return Text("list").alert("Add practice item", binding(isPresented),
                              {TextField("e.g. \"C Major Scales\"", binding(name))});
  });
  EXPECT_FALSE(ui.exists(byKind(Kind::Alert)));
  isPresented.set(true);
  // Presenting is a model change, so the alert enters the tree with the rebuild that this runs.
  ui.drain();
  EXPECT_EQ(ui.the(byKind(Kind::Alert)).prop("title"), "Add practice item");
  ui.type(byPlaceholder("e.g. \"C Major Scales\""), "Arpeggios");
  // The alert was given a text field and no buttons, and it supplies the OK button itself.
  EXPECT_TRUE(ui.exists(byText("OK").within(byKind(Kind::Alert))));
  // Confirming writes false to the presentation binding, and the alert is gone from the tree
  // without another drain. The typed text had already reached its own binding.
  ui.confirmAlert();
  EXPECT_FALSE(isPresented.get());
  EXPECT_EQ(name.get(), "Arpeggios");
  EXPECT_FALSE(ui.exists(byKind(Kind::Alert)));
}

TEST_F(DriverFixture, AttributedTextCarriesRunsAndItsLinksOpen) {
  auto& ui = show([](Scope&) {
    return ScrollView(Text({TextRun::image("checkmark"), TextRun::plain(" Thanks for "),
                            TextRun::linked("practising", "https://example.org/letter")}));
  });
  const Node& text = ui.the(byKind(Kind::Text));
  // The text value joins the text of the runs, and the image adds nothing to it: " Thanks for "
  // and "practising".
  EXPECT_EQ(text.textValue(), " Thanks for practising");
  EXPECT_EQ(text.prop("runs")[0]["image"], "checkmark");
  // The link is picked by its visible text, and the driver records the address it opens.
  ui.tapLink(byKind(Kind::Text), "practising");
  EXPECT_EQ(ui.openedUrls(), (std::vector<std::string>{"https://example.org/letter"}));
}

TEST_F(DriverFixture, GridsFollowAChangingColumnCount) {
  Published<int> tools{2};
  auto& ui = show([&](Scope&) {
    std::vector<Node> cells;
    for (int index = 0; index < tools.get(); ++index) cells.push_back(Text("tool " + std::to_string(index)));
    // Two tools sit in two columns and any other number in four, so the change to 4 below alters
    // both the column count and the cells.
    return Grid(tools.get() == 2 ? 2 : 4, std::move(cells), 10, 16).id("tools");
  });
  EXPECT_EQ(ui.the(byId("tools")).prop("columns"), 2);
  tools.set(4);
  ui.drain();
  EXPECT_EQ(ui.the(byId("tools")).prop("columns"), 4);
  EXPECT_EQ(ui.count(byKind(Kind::Text).within(byId("tools"))), 4u);
}

TEST_F(DriverFixture, FailuresNameTheQueryAndShowTheTree) {
  auto& ui = show([](Scope&) { return VStack(Text("row").id("ExerciseRow"), Text("row").id("ExerciseRow")); });
  // Counting accepts several matches, whereas the() insists on exactly one and throws otherwise.
  EXPECT_EQ(ui.count(byId("ExerciseRow")), 2u);
  try {
    ui.the(byId("ExerciseRow"));
    FAIL() << "two rows share the identifier";
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("expected one node #ExerciseRow, found 2"), std::string::npos) << message;
    // The message also prints the tree, one node to a line and indented by depth, here two spaces
    // for a child of the root.
    EXPECT_NE(message.find("\n  Text #ExerciseRow \"row\""), std::string::npos) << message;
  }
}

TEST_F(DriverFixture, LayoutContentAndChartNodesCarryTheirProps) {
  auto& ui = show([](Scope&) {
    ChartContent chartContent;
    chartContent.orientation = ChartOrientation::Horizontal;
    chartContent.height = 16;
    chartContent.bars.push_back(ChartBar{"Scales", 45, std::nullopt, 1});
    // One tree holds several kinds, and most queries below go by kind, so a second node of a
    // queried kind would make the() throw.
    return ScrollView(VStack(ZStack(Image("metronome", 0.5), Label("Practice", "metronome")),
                             HStack(Text("120"), Spacer(), Text("bpm")).spacing(16).alignment(Alignment::Center),
                             Chart(chartContent).id("top_chart"))
                          .padding(Edges::Horizontal)
                          .frame(Frame::fullWidth()),
                      Axis::Vertical, ScrollIndicators::Shown);
  });
  EXPECT_EQ(ui.the(byKind(Kind::ScrollView)).prop("axis"), "vertical");
  EXPECT_EQ(ui.the(byKind(Kind::Image)).prop("variableValue"), 0.5);
  EXPECT_EQ(ui.the(byKind(Kind::Label)).prop("systemImage"), "metronome");
  EXPECT_EQ(ui.the(byKind(Kind::HStack)).prop("spacing"), 16);
  EXPECT_EQ(ui.count(byKind(Kind::Spacer)), 1u);
  const Node& column = ui.the(byKind(Kind::VStack));
  // Padding was asked for on the horizontal edges without an amount, which gives 16 at leading and
  // trailing and 0 at top and bottom.
  EXPECT_EQ(column.prop("padding"), (Value{{"top", 0.0}, {"leading", 16.0}, {"bottom", 0.0}, {"trailing", 16.0}}));
  // JSON has no number for infinity, so an unbounded width is written as a word.
  EXPECT_EQ(column.prop("frame")["maxWidth"], "infinity");
  EXPECT_EQ(ui.the(byId("top_chart")).prop("bars")[0]["x"], "Scales");
  EXPECT_EQ(ui.the(byId("top_chart")).prop("orientation"), "horizontal");
}

}  // namespace
}  // namespace tarn::ui
