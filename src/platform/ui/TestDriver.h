// TestDriver: drives a Host the way a user would, for tests without a browser. It finds nodes of
// the displayed tree with Queries and sends the same events a renderer sends (tap, long press,
// swipe, typing, menus, tabs, back, sheets, alerts, links), each as one main-queue job followed by
// a drain of the virtual main loop, so the tree a test reads next is the rebuilt one.
//
//     ui::TestDriver driver(host);
//     driver.tap(ui::byId("minus button"));
//     driver.choose(ui::byId("sort_order_menu"), {"Most Practiced", "Last 30 days"});
//     EXPECT_EQ(driver.the(ui::byId("current_tempo_field")).textValue(), "119");
//
// A query that should name one node and names none or several, an action the node does not take,
// or an entry that is not shown (closed menu, unrevealed swipe action) throws std::runtime_error
// whose message holds the indented dump of the tree, so the test fails with a picture of the
// screen. Node references from find()/the() are valid until the next interaction. The driver
// turns on the Host's check against a full build (Host::setChecksAgainstFullBuild), so a change
// that a view read without the Host seeing it fails the test that makes it.
// Main thread; needs an installed VirtualMainLoop and a started Host.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Host.h"
#include "platform/ui/Query.h"

namespace tarn::ui {

enum class Swipe { Reveal, Full, Close };
enum class Finger { Down, Up };

class TestDriver {
 public:
  /// Starts the host when it is not started yet; records the URLs that links open.
  explicit TestDriver(Host& host);
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  Host& host() { return host_; }
  const Node& tree() const { return host_.tree(); }

  // ---- Finding ----
  std::vector<Match> find(const Query& query) const;
  std::size_t count(const Query& query) const { return find(query).size(); }
  bool exists(const Query& query) const { return !find(query).empty(); }
  /// The one node matching `query`. Throws when there are none or several.
  const Node& the(const Query& query) const;
  /// The texts of every match, in tree order.
  std::vector<std::string> texts(const Query& query) const;

  // ---- Touch ----
  /// Taps the node, or the nearest ancestor that takes taps (a text inside a button).
  void tap(const Query& query);
  void longPress(const Query& query);
  /// Finger down (true) or up (false) on a button with a pressed style.
  void press(const Query& query, Finger finger);
  void swipe(const Query& row, Swipe swipe);
  void deleteRow(const Query& row);
  void toggle(const Query& query);
  void setExpanded(const Query& section, bool isExpanded);

  // ---- Text ----
  void focus(const Query& field);
  /// Focuses the field when it is not focused, then appends `text` to what it holds.
  void type(const Query& field, const std::string& text);
  /// Replaces the field's text (text fields and search fields).
  void setText(const Query& field, const std::string& text);
  void submit(const Query& field);
  void blur(const Query& field);

  // ---- Menus, pickers, tabs ----
  /// Opens the menu (a tap, or a long press when it has a primary action) and chooses the
  /// entry reached by following `titles` through submenus.
  void choose(const Query& menu, const std::vector<std::string>& titles);
  void selectSegment(const Query& picker, const std::string& title);
  /// Selects the tab whose identifier or title is `tab`.
  void selectTab(const std::string& tab);

  // ---- Navigation and presentation ----
  /// Pops the top screen of the innermost displayed stack that can go back.
  void goBack();
  /// Dismisses the topmost presented sheet (a focused field in it commits first).
  void dismissSheet();
  /// Presses the default button of the topmost alert.
  void confirmAlert();
  /// Taps the link run titled `linkText` of a text node.
  void tapLink(const Query& text, const std::string& linkText);
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }

  // ---- Time ----
  void drain();
  void advance(double seconds);

  // ---- Failure messages ----
  std::string dump() const;
  static std::string dump(const Node& root);

 private:
  const Match theMatch(const Query& query) const;
  const Node& acceptor(const Match& match, Action action, const Query& query) const;
  void send(const Node& node, Action action, const Value& value);
  [[noreturn]] void fail(const std::string& message) const;
  void checkShown(const Match& match, const Query& query) const;
  const Node& field(const Query& query) const;

  Host& host_;
  std::vector<std::string> openedUrls_;
};

}  // namespace tarn::ui
