// The fixture server of the browser tests: the real page server, Host and main loop, serving a
// screen that holds every node kind of the toolkit instead of the app. Every handler prints one
// line "action: ..." on standard output, so a test sees which events reached the program; the
// screen also shows the last one ("last_action").
//
//   tarn_fixture_server [--port N] [--rows N]
//
// The first line of standard output is "Fixture is serving " and the address. --rows adds that
// many rows of three nodes each to a "Many rows" section (the benchmark's big tree). SIGINT and
// SIGTERM end it.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "kit/ActionShortcutButton.h"
#include "kit/Assets.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Host.h"
#include "platform/ui/Views.h"
#include "platform/web/HostBridge.h"
#include "platform/web/PageServer.h"

namespace {

using namespace tarn::ui;

// Written by main before the host exists and read whenever the ManyRows component is built. With
// the default of 0 that section has only its header.
int bigRows = 0;

// The big section is a component of its own, as a long list of an app's screen is: a tap that
// changes the rest of the screen leaves its rows as they stand.
Node manyRows() {
  return Component("ManyRows", [](Scope&) {
    std::vector<Node> rows;
    for (int row = 0; row < bigRows; ++row) {
      rows.push_back(HStack(Image("metronome"), Text("Row " + std::to_string(row))).identity("row" + std::to_string(row)));
    }
    return Section(Text("Many rows"), std::move(rows));
  });
}

// Every handler that reports goes through here, which keeps the printed line and the one on the
// screen the same. std::endl flushes, so a test reading through a pipe gets the line at once. The
// binding comes by value because handlers keep their own copy beyond the build that made them.
void record(const std::string& line, Binding<std::string> last) {
  std::cout << "action: " << line << std::endl;
  last.set(line);
}

// The value a navigation link carries. The stack in root() picks its destination by this type.
struct Detail {
  std::string name;
  friend bool operator==(const Detail&, const Detail&) = default;
};

// The bars sit at day numbers rather than at the letters, because T and S occur twice and would
// fall together. The letters appear only as axis marks. The minutes add up to 165, and 165 / 7 is
// about 23.6, the height of the average line, which its annotation rounds to 24m.
Node chart() {
  ChartContent content;
  content.height = 160;
  content.xLabel = "Day";
  content.yLabel = "Minutes";
  const char* days[] = {"M", "T", "W", "T", "F", "S", "S"};
  const double minutes[] = {20, 35, 10, 0, 45, 30, 25};
  for (int day = 0; day < 7; ++day) {
    content.bars.push_back({Value(day), minutes[day], std::nullopt, 1});
    content.xAxis.marks.push_back({Value(day), std::string(days[day]), false, false, true});
  }
  for (double value : {0.0, 20.0, 40.0}) {
    // The cast to int keeps the decimals out of the label: std::to_string on the double 20.0 would
    // give "20.000000".
    content.yAxis.marks.push_back({Value(value), std::to_string(static_cast<int>(value)) + "m", true, true, false});
  }
  ChartRule average;
  average.y = 23.6;
  average.label = "Average";
  average.lineWidth = 2;
  average.annotation = "Average: 24m";
  content.rules.push_back(average);
  return Chart(content).id("week_chart");
}

// Rows ranked by minutes whose length marks crowd at the right end ("10h" beside "11h 40m" at
// phone width), as the most-practised screen draws them.
Node rankChart() {
  ChartContent content;
  content.orientation = ChartOrientation::Horizontal;
  content.height = 88;
  content.xLabel = "Exercise";
  content.yLabel = "Minutes";
  const std::pair<const char*, double> rows[] = {{"Scales (10h 50m)", 650}, {"Etude (6h 40m)", 400}};
  for (const auto& [title, minutes] : rows) {
    content.bars.push_back({Value(title), minutes, Color::cyan(), 1});
    content.xAxis.marks.push_back({Value(title), std::string(title), false, false, false});
  }
  const char* lengths[] = {"0m", "1h 40m", "3h 20m", "5h", "6h 40m", "8h 20m", "10h", "11h 40m"};
  // Marks stand 100 minutes apart, and the text must match the step: step 6 is 600 minutes, 10h,
  // and step 7 is 700, 11h 40m. The last one lies beyond the longest bar of 650.
  for (int step = 0; step < 8; ++step) {
    content.yAxis.marks.push_back({Value(step * 100.0), std::string(lengths[step]), true, true, false});
  }
  return Chart(content).id("rank_chart");
}

// The interface kit's round and rounded shortcut buttons, as the metronome panel draws them.
Node kitButtons(Binding<std::string> last) {
  std::vector<Node> buttons;
  const std::pair<tarn::Assets::Image, const char*> kinds[] = {
      {tarn::Assets::Image::minus, "minus button"}, {tarn::Assets::Image::playCircle, "play button"},
      {tarn::Assets::Image::plus, "plus button"}};
  for (const auto& [image, name] : kinds) {
    tarn::ActionShortcutButton button(tarn::Assets::image(image), tarn::ButtonSize::regular);
    // Only the play button is not circular, and it alone gets a detail text, so one row shows both
    // shapes of the control.
    button.circular = image != tarn::Assets::Image::playCircle;
    button.accessibilityLabel = name;
    button.identifier = name;
    if (image == tarn::Assets::Image::playCircle) button.detailText = "120 bpm";
    // Captures a copy of the name and the binding, since the tap comes long after this loop has
    // ended. A tap on the first button prints "action: kit minus button".
    button.onTap = [last, label = std::string(name)] { record("kit " + label, last); };
    buttons.push_back(button.body());
  }
  return HStack(std::move(buttons)).spacing(24).id("kit_buttons");
}

// Builds the main screen from its named state. Each build reads the current values, and the
// handlers capture bindings by value, so a tap writes state that the next build picks up. Sections
// are prepared as locals first and put together in the list at the end.
Node practiceScreen(Scope& scope) {
  auto last = scope.state<std::string>("last", "none");
  auto isOn = scope.state<bool>("isOn", false);
  auto name = scope.state<std::string>("name", "");
  auto nameFocused = scope.state<bool>("nameFocused", false);
  auto unit = scope.state<int>("unit", 1);
  auto search = scope.state<std::string>("search", "");
  auto showsSheet = scope.state<bool>("showsSheet", false);
  auto showsAlert = scope.state<bool>("showsAlert", false);
  auto note = scope.state<std::string>("note", "");
  auto archiveExpanded = scope.state<bool>("archiveExpanded", true);
  // The texts double as row identities, so they must stay distinct: equal items would share one
  // identity, and deleting one would remove both.
  auto items = scope.state<std::vector<std::string>>("items", {"Scales", "Arpeggios", "Etude"});
  auto archived = scope.state<std::vector<std::string>>("archived", {"Old piece", "Sight reading"});
  auto taps = scope.state<int>("taps", 0);

  std::vector<Node> itemRows;
  for (const std::string& item : items.get()) {
    // Filters by plain substring with regard to case, so "Et" keeps Etude and "et" finds nothing.
    // An empty search keeps all rows.
    if (!search.get().empty() && item.find(search.get()) == std::string::npos) continue;
    // Reads the list when the row is deleted, not when it was built, so items removed in between
    // do not come back. Only the row's own text is captured.
    auto remove = [items, item] {
      std::vector<std::string> left;
      for (const auto& other : items.get())
        if (other != item) left.push_back(other);
      items.set(left);
    };
    // Of the two swipe actions only Delete changes the list. Archive just reports, so the row
    // stays and the archive section does not grow.
    itemRows.push_back(
        Button([last, item] { record("open " + item, last); }, Text(item))
            .id("ExerciseRow")
            .identity(item)
            .swipeActions({Button("Archive", [last, item] { record("archive " + item, last); }).id("archive_button"),
                           Button("Delete", [last, item, remove] {
                             record("delete " + item, last);
                             remove();
                           }).id("delete_button")}));
  }
  std::vector<Node> archivedRows;
  for (const std::string& item : archived.get()) {
    // The archived rows use the toolkit's onDelete instead of swipe buttons, so a test can tell
    // the two ways of deleting apart by the words "delete archived".
    archivedRows.push_back(Text(item).id("ArchivedRow").identity(item).onDelete([last, archived, item] {
      record("delete archived " + item, last);
      std::vector<std::string> left;
      for (const auto& other : archived.get())
        if (other != item) left.push_back(other);
      archived.set(left);
    }));
  }
  std::vector<Node> cells;
  // Six cells fill two rows of the three-column grid in the layout section.
  for (int cell = 1; cell <= 6; ++cell) cells.push_back(Text("Cell " + std::to_string(cell)).padding(8).background(Color::systemGroupedBackground()));

  // Mixes plain, image, bold and linked runs in a single text, so a test can check that they flow
  // as one paragraph. The bold run needs a small lambda because the flag is set after the run is
  // made.
  Node attributed = Text({TextRun::plain("Read the "), TextRun::image("heart"),
                          [] { TextRun run = TextRun::plain(" bold"); run.bold = true; return run; }(),
                          TextRun::plain(" and "), TextRun::linked("the link", "https://example.com/help")})
                        .id("attributed_text");

  Node controls = Section(
      Text("Controls"),
      {Text("Last: " + last.get()).id("last_action"),
       Button("Tap me", [last, taps] {
         // One tap changes two pieces of state, the last action and the counter, and both have to
         // show afterwards. A long press on the same button prints its own line and leaves the
         // counter alone.
         record("tap_button", last);
         taps.set(taps.get() + 1);
       }).id("tap_button").onLongPressGesture([last] { record("long_press", last); }),
       Toggle("Metronome sound", Binding<bool>([isOn] { return isOn.get(); },
                                               [isOn, last](bool value) {
                                                 // The binding is wrapped so that a change from the
                                                 // page is stored and also reported. The value is set
                                                 // before the line is printed, so a test that waits
                                                 // for the line finds the new state already in place.
                                                 isOn.set(value);
                                                 record(value ? "toggle on" : "toggle off", last);
                                               }))
           .id("sound_toggle"),
       TextField("Item name", name).id("name_field").focused(nameFocused).onSubmit([last, name] {
         // Typing writes to the name without printing; only submitting reports it, with the text
         // as it is at that moment.
         record("submit " + name.get(), last);
       }),
       Picker<int>("Unit", Binding<int>([unit] { return unit.get(); },
                                        [unit, last](int value) {
                                          // The reported number is the tag of the choice and not
                                          // its title, so choosing Three prints "unit 3".
                                          unit.set(value);
                                          record("unit " + std::to_string(value), last);
                                        }),
                   {{"One", 1}, {"Two", 2}, {"Three", 3}})
           .id("unit_picker"),
       HStack(Label("Tempo", "metronome"), Spacer(), Image("hand.thumbsup.fill").id("thumb_image"),
              Image("chart.bar.xaxis", 0.5))
           .id("content_row"),
       std::move(attributed),
       NavigationLink(Detail{"Scales"}, Label("Open detail", "text.book.closed")).id("detail_link"),
       Button("Show sheet", [showsSheet] { showsSheet.set(true); }).id("show_sheet"),
       Button("Show alert", [showsAlert] { showsAlert.set(true); }).id("show_alert"),
       VStack(Text("Counted").font(Font::footnote()).foreground(Color::secondary()),
              Text("Taps: " + std::to_string(taps.get())).id("tap_count"))
           .alignment(Alignment::Leading)
           .spacing(2)});

  // Gathers the containers and drawings that need a check of their own: sideways scrolling, a
  // grid, stacked layers, a group, both charts and the kit buttons. Only the kit buttons report
  // events.
  Node layout = Section(
      Text("Layout"),
      {ScrollView(HStack(Text("One"), Text("Two"), Text("Three"), Text("Four"), Text("Five"), Text("Six"))
                      .spacing(24),
                  Axis::Horizontal)
           .id("horizontal_scroll"),
       Grid(3, cells, 60).id("cell_grid"),
       ZStack(Text("Z").font(Font::headline()).foreground(Color::white()))
           .frame([] { Frame f; f.width = 44; f.height = 44; return f; }())
           .prop("backgroundLayers", Value::array({Value{{"shape", "circle"}, {"cornerRadius", 0}, {"square", true},
                                                          {"fill", "#FF9500FF"}, {"shadow", nullptr}}}))
           .id("round_badge"),
       Group(Text("In a group").id("group_text")), chart(), rankChart(), kitButtons(last)});

  // Covers the forms a menu entry can take: with an icon, with a subtitle instead, and nested in a
  // submenu. Each leaf prints a different line, so a test knows exactly which one was chosen.
  Node sortMenu = Menu(Label("Sort", "arrow.up.arrow.down"),
                       {MenuButton("Name", [last] { record("sort name", last); }, "textformat"),
                        MenuButton("Most Recent", [last] { record("sort recent", last); }, std::nullopt, "Last practised first"),
                        Submenu("Practice Time", "clock.arrow.circlepath",
                                {MenuButton("Last 7 Days", [last] { record("sort 7 days", last); }),
                                 MenuButton("Last 30 Days", [last] { record("sort 30 days", last); })})})
                      .id("sort_order_menu");

  // One row stands outside the sections on purpose, to show that a list accepts both. The prepared
  // sections are moved in, so they are empty after this statement and cannot be used again.
  Node list =
      List(Text("A row outside any section").id("loose_row"), std::move(controls), Section(Text("Items"), std::move(itemRows)),
           Section(Text("Archive"), std::move(archivedRows), archiveExpanded), std::move(layout),
           manyRows())
          .listStyle(ListStyle::InsetGrouped)
          .navigationTitle("Fixture")
          .toolbar({ToolbarItem(ToolbarPlacement::TopBarTrailing, std::move(sortMenu)),
                    ToolbarItem(ToolbarPlacement::TopBarLeading,
                                Button([last] { record("add", last); }, Image("plus")).label("Add item").id("add_button"))})
          .searchable(search, "Search items")
          .sheet(showsSheet,
                 [showsSheet, last] {
                   return VStack(Text("Sheet content").font(Font::title2()).id("sheet_text"),
                                 Button("Close", [showsSheet, last] {
                                   // Reports before closing, and leaves the sheet's visibility to
                                   // the same binding that the Show sheet button sets.
                                   record("close sheet", last);
                                   showsSheet.set(false);
                                 }).id("close_sheet"))
                       .padding();
                 },
                 {Detent::Medium, Detent::Large})
          .alert("Add note", showsAlert,
                 {TextField("Note", note).id("note_field"),
                  Button("Cancel", [showsAlert] { showsAlert.set(false); }).id("alert_cancel"),
                  Button("Save", [showsAlert, note, last] {
                    // Reads the note when Save is tapped, so the line holds the final text. Cancel
                    // closes without a report, and neither button clears the note, so it is still
                    // there when the alert opens again.
                    record("save note " + note.get(), last);
                    showsAlert.set(false);
                  }).id("alert_save")});
  return list;
}

// Sets up three tabs with a navigation stack each. The selected tab is state of the root, while
// the practice screen is a component with its own state. Only the first stack knows a destination
// for Detail, which is where the list's link leads.
Node root(Scope& scope) {
  auto tab = scope.state<int>("tab", 0);
  std::vector<TabItem> tabs;
  tabs.push_back({0, "Practice", "metronome", "practice_tab",
                  NavigationStack(Component("PracticeScreen", practiceScreen))
                      .navigationDestination<Detail>([](const Detail& detail) {
                        return VStack(Text("Detail of " + detail.name).id("detail_text"), Spacer())
                            .padding()
                            .navigationTitle("Detail");
                      }),
                  std::nullopt});
  tabs.push_back({1, "History", "chart.bar.fill", "history_tab",
                  NavigationStack(VStack(Text("History content").id("history_text"), Spacer()).padding().navigationTitle("History")),
                  std::nullopt});
  tabs.push_back({2, "Thanks", "heart", "thanks_tab",
                  NavigationStack(Text("Thank you").id("thanks_text").navigationTitle("Thanks")), std::nullopt});
  return TabView(tab, std::move(tabs));
}

}  // namespace

// Starts the parts in the order they depend on each other: signals blocked, loop, host, bridge,
// server, then the first snapshot. Destruction runs the other way, so the loop outlives the bridge
// and the host.
int main(int argc, char** argv) {
  int port = 0;
  // Reads options in pairs of name and value. "--port 8080 --rows 50" is handled at i = 1 and i =
  // 3; a last option without a value is not read, and an unknown pair is skipped.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--port") port = std::stoi(argv[i + 1]);
    if (arg == "--rows") bigRows = std::stoi(argv[i + 1]);
  }
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must come before any thread starts, because new threads inherit the mask. A thread with the
  // signals unblocked could take SIGTERM with its default action and end the process before
  // sigwait sees it.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  tarn::RunLoop loop;
  Host host(root);
  host.setUrlHandler([](const std::string& url) { std::cout << "action: open link " << url << std::endl; });
  host.start();
  tarn::web::HostBridge bridge(host, loop);
  tarn::web::PageServer::Options options;
  options.port = port;
  auto server = tarn::web::PageServer::start(options, tarn::web::Token::generate().value(), bridge);
  if (!server) {
    std::cerr << "fixture: " << server.error().message << "\n";
    return 1;
  }
  // Has to wait for the server, as the snapshots the bridge writes to belong to it.
  bridge.publishTo(server.value()->snapshots());
  // Printed only once the server has started, so a test may connect as soon as it reads the line.
  // The flush matters here as well, since the loop below blocks.
  std::cout << "Fixture is serving " << server.value()->address() << std::endl;

  std::atomic<bool> isEnding = false;
  // Waits for a signal on a thread of its own, so the stop runs as ordinary code instead of inside
  // a signal handler. It does not end the loop itself but posts the quit, which then runs on the
  // loop after the work queued before it.
  std::thread signals([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (!isEnding) loop.async([&loop] { loop.quit(); });
  });
  loop.run();
  server.value()->stop();
  // Set before the wake-up below, so that a thread still waiting returns from sigwait without
  // posting to a loop that has ended. After a real signal the thread has already passed sigwait,
  // and its handle stays valid until join().
  isEnding = true;
  pthread_kill(signals.native_handle(), SIGTERM);
  signals.join();
  return 0;
}
