/*
 * Resolves a Query to one node of the Host's tree, sends it an action as a main-queue job, and
 * runs the virtual loop so the rebuilt tree is there on return. Queries go through theMatch or
 * field, most gestures let acceptor pick the node that takes the action, and send delivers it by
 * key. A miss on the way ends in fail, which throws. Because send may replace the tree, node
 * pointers taken before it must not be used after it.
 */
#include "platform/ui/TestDriver.h"

#include <cassert>
#include <stdexcept>

#include "platform/dispatch/VirtualMainLoop.h"

namespace tarn::ui {

namespace {
// Precondition: a VirtualMainLoop is installed before a driver is constructed, since the
// constructor already drains it.
VirtualMainLoop& loop() {
  VirtualMainLoop* installed = VirtualMainLoop::installed();
  assert(installed && "the test driver needs a VirtualMainLoop");
  return *installed;
}

// Writes one line per node, depth first, indented two spaces per level: a node at depth 3 starts
// after six spaces.
void dumpNode(const Node& node, int depth, std::string& out) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += kindName(node.kind());
  if (node.identifier()) out += " #" + *node.identifier();
  if (node.accessibilityLabel()) out += " label=\"" + *node.accessibilityLabel() + "\"";
  if (node.textValue()) out += " \"" + *node.textValue() + "\"";
  if (!node.actions().empty()) {
    out += " [";
    for (std::size_t i = 0; i < node.actions().size(); ++i) {
      if (i) out += ' ';
      out += actionName(node.actions()[i].action);
    }
    out += ']';
  }
  if (node.props().is_object() && !node.props().empty()) {
    // Without the replace handler, dump() throws on a string that is not valid UTF-8, and that
    // exception would hide the failure being reported.
    std::string props = node.props().dump(-1, ' ', false, Value::error_handler_t::replace);
    // Keeps the props to 160 bytes: a dump of 200 becomes its first 157 plus three dots.
    if (props.size() > 160) props = props.substr(0, 157) + "...";
    out += ' ' + props;
  }
  out += '\n';
  for (const auto& child : node.children()) dumpNode(child, depth + 1, out);
}
}  // namespace

TestDriver::TestDriver(Host& host) : host_(host) {
  // The handler captures this, so the driver must be alive whenever the Host opens a link.
  host_.setUrlHandler([this](const std::string& url) { openedUrls_.push_back(url); });
  // Every screen's tests also check that rebuilding only what changed gives the whole tree.
  host_.setChecksAgainstFullBuild(true);
  if (!host_.isStarted()) host_.start();
  drain();
}

std::vector<Match> TestDriver::find(const Query& query) const { return findAll(host_.tree(), query); }

const Match TestDriver::theMatch(const Query& query) const {
  auto matches = find(query);
  if (matches.size() != 1) {
    fail("expected one " + query.describe() + ", found " + std::to_string(matches.size()));
  }
  return matches.front();
}

// The Match is a temporary, but its node pointer leads into the Host's tree, so the reference
// stays valid until the next rebuild.
const Node& TestDriver::the(const Query& query) const { return *theMatch(query).node; }

std::vector<std::string> TestDriver::texts(const Query& query) const {
  std::vector<std::string> out;
  // A match without text adds an empty string, so the result lines up with find() position by
  // position.
  for (const auto& match : find(query)) out.push_back(match.node->textValue().value_or(""));
  return out;
}

void TestDriver::fail(const std::string& message) const {
  throw std::runtime_error("ui::TestDriver: " + message + "\n" + dump());
}

// Walks the ancestors from the root inwards and fails at the first one that hides the match.
// Anything but a true prop counts as closed or not revealed.
void TestDriver::checkShown(const Match& match, const Query& query) const {
  for (std::size_t index = 0; index < match.ancestors.size(); ++index) {
    const Node& ancestor = *match.ancestors[index];
    if (ancestor.kind() == Kind::SwipeActions && ancestor.prop("revealed") != true) {
      fail(query.describe() + " is a swipe action that is not revealed: swipe the row first");
    }
    if (ancestor.kind() == Kind::Menu && ancestor.prop("open") != true) {
      // The menu's own label is always shown.
      const bool inLabel = index + 1 < match.ancestors.size() && match.ancestors[index + 1]->kind() == Kind::MenuLabel;
      // ancestors[index + 1] is the next node on the path down from the menu. With ancestors List,
      // Menu, MenuLabel, the menu has index 1 and index 2 is its label, so a text in there passes.
      if (!inLabel) fail(query.describe() + " is an entry of a closed menu: open the menu first");
    }
  }
}

// Prefers the matched node, then tries the ancestors from the nearest out to the root. Visibility
// is checked first, so a hidden match fails even when something around it takes the action.
const Node& TestDriver::acceptor(const Match& match, Action action, const Query& query) const {
  checkShown(match, query);
  if (match.node->accepts(action)) return *match.node;
  for (auto it = match.ancestors.rbegin(); it != match.ancestors.rend(); ++it) {
    if ((*it)->accepts(action)) return **it;
  }
  fail(query.describe() + " takes no " + std::string(actionName(action)) + " (nor does any node around it)");
}

void TestDriver::send(const Node& node, Action action, const Value& value) {
  // Copied before drain(), which may rebuild the tree and leave node dangling; the failure message
  // below still needs the key.
  const std::string key = node.key();
  bool accepted = false;
  // The job owns copies of key, action and value, but writes accepted through a reference to this
  // frame, so it has to run before send returns. The drain() below does that.
  mainQueue().async([this, key, action, value, &accepted] { accepted = host_.dispatch(key, action, value); });
  drain();
  if (!accepted) fail("event " + std::string(actionName(action)) + " for " + key + " was dropped");
}

void TestDriver::tap(const Query& query) {
  const Match match = theMatch(query);
  send(acceptor(match, Action::Tap, query), Action::Tap, nullptr);
}

void TestDriver::longPress(const Query& query) {
  const Match match = theMatch(query);
  send(acceptor(match, Action::LongPress, query), Action::LongPress, nullptr);
}

void TestDriver::press(const Query& query, Finger finger) {
  const Match match = theMatch(query);
  send(acceptor(match, Action::Press, query), Action::Press, finger == Finger::Down);
}

void TestDriver::swipe(const Query& row, Swipe swipe) {
  const Match match = theMatch(row);
  const char* value = "reveal";
  switch (swipe) {
    case Swipe::Reveal: value = "reveal"; break;
    case Swipe::Full: value = "full"; break;
    case Swipe::Close: value = "close"; break;
  }
  send(acceptor(match, Action::Swipe, row), Action::Swipe, value);
}

void TestDriver::deleteRow(const Query& row) {
  const Match match = theMatch(row);
  send(acceptor(match, Action::Delete, row), Action::Delete, nullptr);
}

void TestDriver::toggle(const Query& query) {
  const Match match = theMatch(query);
  // A row that holds a single Toggle can be named in place of the Toggle. With none or several
  // inside, acceptor searches outwards instead. The null value makes the Toggle's handler flip its
  // binding.
  if (!match.node->accepts(Action::Toggle)) {
    auto inner = findAll(*match.node, byKind(Kind::Toggle));
    if (inner.size() == 1) {
      send(*inner.front().node, Action::Toggle, nullptr);
      return;
    }
  }
  send(acceptor(match, Action::Toggle, query), Action::Toggle, nullptr);
}

void TestDriver::setExpanded(const Query& section, bool isExpanded) {
  const Match match = theMatch(section);
  send(acceptor(match, Action::SetExpanded, section), Action::SetExpanded, isExpanded);
}

// Takes the field itself or a node around exactly one TextField. A SearchField counts only when
// matched directly, as the inner search looks for TextField alone.
const Node& TestDriver::field(const Query& query) const {
  const Match match = theMatch(query);
  if (match.node->kind() == Kind::TextField || match.node->kind() == Kind::SearchField) return *match.node;
  auto inner = findAll(*match.node, byKind(Kind::TextField));
  if (inner.size() != 1) fail(query.describe() + " is not a text field and holds " + std::to_string(inner.size()));
  return *inner.front().node;
}

void TestDriver::focus(const Query& query) {
  const Node& target = field(query);
  if (!target.accepts(Action::Focus)) fail(query.describe() + " takes no focus");
  send(target, Action::Focus, nullptr);
}

void TestDriver::type(const Query& query, const std::string& text) {
  {
    // Confined to this block because sending Focus may rebuild the tree; the field is looked up
    // again below.
    const Node& target = field(query);
    if (target.accepts(Action::Focus) && target.prop("focused") != true) send(target, Action::Focus, nullptr);
  }
  const Node& target = field(query);
  // SetText carries the whole new text: typing "3" into a field that holds "12" sends "123".
  send(target, Action::SetText, target.textValue().value_or("") + text);
}

void TestDriver::setText(const Query& query, const std::string& text) {
  send(field(query), Action::SetText, text);
}

void TestDriver::submit(const Query& query) { send(field(query), Action::Submit, nullptr); }

void TestDriver::blur(const Query& query) {
  const Node& target = field(query);
  if (!target.accepts(Action::Blur)) fail(query.describe() + " takes no blur");
  send(target, Action::Blur, nullptr);
}

// Opens the menu, then takes one title per step: those before the last must name submenus, the
// last a button. For {"Sort", "Name"} it taps Sort, makes that submenu the current menu, and taps
// Name in it. An empty list just opens the menu.
void TestDriver::choose(const Query& menuQuery, const std::vector<std::string>& titles) {
  const Match match = theMatch(menuQuery);
  const Node* menu = match.node;
  if (menu->kind() != Kind::Menu) {
    const Node* found = nullptr;
    for (auto it = match.ancestors.rbegin(); it != match.ancestors.rend() && !found; ++it)
      if ((*it)->kind() == Kind::Menu) found = *it;
    if (!found) fail(menuQuery.describe() + " is not in a menu");
    menu = found;
  }
  // A send may rebuild the tree, so the menu is followed by key and its node fetched anew in each
  // step.
  std::string menuKey = menu->key();
  send(*menu, menu->prop("hasPrimaryAction") == true ? Action::LongPress : Action::Tap, nullptr);
  for (std::size_t step = 0; step < titles.size(); ++step) {
    const Node* current = host_.findByKey(menuKey);
    if (!current) fail("the menu went away while choosing \"" + titles[step] + "\"");
    const Node* entry = nullptr;
    for (const auto& child : current->children()) {
      // Looks at direct children only; if two entries share a title, the later one is taken.
      if ((child.kind() == Kind::Button || child.kind() == Kind::Menu) && child.textValue() == titles[step]) entry = &child;
    }
    if (!entry) fail("menu has no entry \"" + titles[step] + "\"");
    if (current->prop("open") != true) fail("menu did not open");
    const bool isLast = step + 1 == titles.size();
    if (entry->kind() == Kind::Menu) {
      if (isLast) fail("\"" + titles[step] + "\" is a submenu, not an entry");
      menuKey = entry->key();
    } else if (!isLast) {
      fail("\"" + titles[step] + "\" is an entry, not a submenu");
    }
    send(*entry, Action::Tap, nullptr);
  }
}

void TestDriver::selectSegment(const Query& picker, const std::string& title) {
  const Node& node = the(picker);
  for (const auto& segment : node.children()) {
    if (segment.kind() == Kind::Segment && segment.textValue() == title) {
      send(segment, Action::Tap, nullptr);
      // The loop must end here: after the send, the children it iterates over may be gone.
      return;
    }
  }
  fail(picker.describe() + " has no segment \"" + title + "\"");
}

void TestDriver::selectTab(const std::string& tab) {
  for (const auto& match : find(byKind(Kind::Tab))) {
    if (match.node->identifier() == tab || match.node->textValue() == tab) {
      send(*match.node, Action::Tap, nullptr);
      return;
    }
  }
  fail("no tab \"" + tab + "\"");
}

void TestDriver::goBack() {
  const Node* bar = nullptr;
  // There is no early exit, so the last match that accepts Back is the one used.
  for (const auto& match : find(byKind(Kind::NavigationBar)))
    if (match.node->accepts(Action::Back)) bar = match.node;
  if (!bar) fail("no navigation stack can go back");
  send(*bar, Action::Back, nullptr);
}

void TestDriver::dismissSheet() {
  auto sheets = find(byKind(Kind::Sheet));
  if (sheets.empty()) fail("no sheet is presented");
  send(*sheets.back().node, Action::Dismiss, nullptr);
}

void TestDriver::confirmAlert() {
  auto alerts = find(byKind(Kind::Alert));
  if (alerts.empty()) fail("no alert is presented");
  send(*alerts.back().node, Action::Confirm, nullptr);
}

void TestDriver::tapLink(const Query& text, const std::string& linkText) {
  const Node& node = the(text);
  const Value& runs = node.prop("runs");
  if (runs.is_array()) {
    for (const auto& run : runs) {
      // On a const JSON object operator[] needs the key to exist, hence contains() before
      // run["link"]; value() covers image runs, which have no "text".
      if (run.contains("link") && run.value("text", "") == linkText) {
        send(node, Action::OpenLink, run["link"]);
        return;
      }
    }
  }
  fail(text.describe() + " has no link \"" + linkText + "\"");
}

void TestDriver::drain() { loop().drain(); }

void TestDriver::advance(double seconds) { loop().advance(seconds); }

std::string TestDriver::dump() const { return dump(host_.tree()); }

std::string TestDriver::dump(const Node& root) {
  std::string out;
  dumpNode(root, 0, out);
  return out;
}

}  // namespace tarn::ui
