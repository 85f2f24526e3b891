/*
 * Checks the JSON face of the UI: the snapshot of a host's node tree, its text form, the events
 * sent back to it, and the names used for kinds and actions. The snapshot tests build a Host over
 * a view function, attach a TestDriver and then read the tree. A node's key in the snapshot is
 * what an event uses to address it, so keys have to survive rebuilds and differ within a tree.
 */
#include "platform/ui/Snapshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/ui/Event.h"
#include "platform/ui/Host.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Views.h"

namespace tarn::ui {
namespace {

TEST(Snapshot, EveryNodeHasTheEightMembersInOrder) {
  VirtualMainLoop loop;
  Host host([](Scope&) {
    return VStack(Text("Hello").id("greeting").label("greeting text").font(Font::body()),
                  Button("Save", [] {}), Image("metronome"));
  });
  TestDriver driver(host);
  const Value document = host.snapshot();
  // The document has two members, the version and the root node.
  ASSERT_EQ(document.size(), 2u);
  EXPECT_EQ(document.begin().key(), "version");
  const Value& root = document["root"];
  std::vector<std::string> members;
  for (auto it = root.begin(); it != root.end(); ++it) members.push_back(it.key());
  // This order is not alphabetical, so a JSON type that sorted its keys would fail here.
  EXPECT_EQ(members, (std::vector<std::string>{"key", "kind", "id", "label", "text", "props", "actions", "children"}));
  EXPECT_EQ(root["kind"], "VStack");
  // A node without an id still has the member, holding null; in the same way, props without
  // entries are an empty object.
  EXPECT_EQ(root["id"], nullptr);
  EXPECT_EQ(root["props"], Value::object());
  const Value& text = root["children"][0];
  EXPECT_EQ(text["id"], "greeting");
  EXPECT_EQ(text["label"], "greeting text");
  EXPECT_EQ(text["props"]["font"]["style"], "body");
  EXPECT_EQ(root["children"][1]["actions"], (Value{"tap"}));
  EXPECT_EQ(text["key"].get<std::string>().size(), 16u);
}

// The text is the document the JSON library writes (with its replacing handler for bytes that
// are not UTF-8), for texts and props of every kind.
TEST(Snapshot, TextFormIsTheSameDocument) {
  // The text and the prop travel separate ways into the tree, so a case tests its awkward bytes
  // both as node text and as a JSON value.
  struct Case {
    const char* name;
    std::string text;
    Value prop;
  };
  // The numbers include 4294967296, one more than 32 bits can hold, and 18446744073709551615, the
  // largest unsigned 64-bit value, which a signed 64-bit integer could not carry. The broken bytes
  // cover a stray byte, a sequence cut in the middle and one cut by the end of the string.
  const std::vector<Case> cases = {
      {"quotes and UTF-8", "Items \"quoted\" \xE2\x99\xA9 \xF0\x9F\x8E\xB5", Value("Träumerei")},
      {"backslash and control characters", "a\\b\n\t\r\b\f\x01\x1F\x7F", Value("\x02")},
      {"bytes that are not UTF-8", "lone \xFF, cut \xE2\x99x, surrogate \xED\xA0\x80, overlong \xC0\xAF, end \xF0\x9F",
       Value("\x80")},
      {"numbers", "n", Value::array({0, -7, 4294967296LL, 18446744073709551615ULL, 1.0, 0.1, -2.5e-8, 1e21})},
      {"nested objects", "o", Value{{"b", true}, {"n", nullptr}, {"list", Value::array({Value{{"k", "v\""}}, Value::array()})}, {"e", Value::object()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualMainLoop loop;
    Host host([&](Scope&) {
      Node text = Text(c.text);
      text.prop("extra", c.prop);
      return List(Section(std::move(text), {Toggle("On", Binding<bool>::constant(true))}));
    });
    TestDriver driver(host);
    // The arguments ask for compact output with non-ASCII characters left unescaped. The replace
    // handler is needed because the library's default one throws on bytes that are not UTF-8.
    const std::string written = host.snapshot().dump(-1, ' ', false, Value::error_handler_t::replace);
    // Both texts are parsed before they are compared, so a different spelling of the same value
    // does not count, while a wrong or missing escape does.
    EXPECT_EQ(Value::parse(snapshotText(host.tree(), host.version())), Value::parse(written));
  }
}

TEST(Snapshot, KeysAreStableAcrossRebuildsAndDistinctWithinATree) {
  VirtualMainLoop loop;
  int rebuilds = 0;
  Host host([&](Scope&) {
    ++rebuilds;
    return VStack(Text("a"), Text("b"), HStack(Text("a")));
  });
  TestDriver driver(host);
  const Value first = host.snapshot();
  host.setNeedsRebuild();
  host.flush();
  // One build came from showing the view and one from the flush, which proves that the comparison
  // below is between two separately built trees.
  EXPECT_EQ(rebuilds, 2);
  // The root alone is compared, which leaves the document's version out of the check.
  EXPECT_EQ(host.snapshot()["root"], first["root"]);
  std::set<std::string> keys;
  // A std::function rather than a plain lambda, since the body has to call itself by name.
  // Inserting into the set reports false for a key that was already met.
  std::function<void(const Value&)> collect = [&](const Value& node) {
    EXPECT_TRUE(keys.insert(node["key"].get<std::string>()).second);
    for (const auto& child : node["children"]) collect(child);
  };
  collect(first["root"]);
  // Five nodes: the VStack, its two texts, the HStack and the text inside it. Two of the texts
  // read "a", so a key cannot come from the content alone.
  EXPECT_EQ(keys.size(), 5u);
}

TEST(Event, ParsesTheFourMembersAndNamesWhatIsWrong) {
  struct Case {
    // A std::string, because the first case holds a NUL byte followed by junk. As a C string it
    // would end at the NUL and look like a valid event.
    std::string json;
    const char* error;  // nullptr: parses
  };
  const Case cases[] = {
      {std::string(R"({"key": "00ff", "action": "tap"})") + '\0' + "junk", "event: not valid JSON"},
      {R"({"version": 3, "key": "00ff", "action": "setText", "value": "90"})", nullptr},
      {R"({"key": "00ff", "action": "tap"})", nullptr},
      {R"({"version": 3, "key": "00ff", "action": "swipeLeft", "value": null})", "event: unknown action 'swipeLeft'"},
      {R"({"version": 3, "action": "tap"})", "event: 'key' missing or not a string"},
      {R"({"version": "3", "key": "a", "action": "tap"})", "event: 'version' is not a whole number"},
      {R"([1, 2])", "event: not a JSON object"},
      {R"({"key": )", "event: not valid JSON"},
  };
  for (const Case& c : cases) {
    // PrintToString escapes the NUL byte, so the trace shows the whole input.
    SCOPED_TRACE(testing::PrintToString(c.json));
    auto parsed = Event::parse(std::string_view(c.json));
    if (!c.error) {
      ASSERT_TRUE(std::holds_alternative<Event>(parsed)) << std::get<std::string>(parsed);
      EXPECT_EQ(std::get<Event>(parsed).key, "00ff");
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
      EXPECT_EQ(std::get<std::string>(parsed), c.error);
    }
  }
  auto event = std::get<Event>(Event::parse(std::string_view(R"({"version": 3, "key": "00ff", "action": "setText", "value": "90"})")));
  EXPECT_EQ(event.action, Action::SetText);
  EXPECT_EQ(event.value, "90");
  EXPECT_EQ(event.toValue()["action"], "setText");
}

TEST(Kinds, NamesRoundTrip) {
  // Walks the numeric values from 0 through Chart, which relies on consecutive enumerators; a kind
  // placed after Chart would not be visited. The action loop below depends on OpenLink in the same
  // way.
  for (int index = 0; index <= static_cast<int>(Kind::Chart); ++index) {
    const auto kind = static_cast<Kind>(index);
    EXPECT_EQ(kindFromName(kindName(kind)), kind);
  }
  for (int index = 0; index <= static_cast<int>(Action::OpenLink); ++index) {
    const auto action = static_cast<Action>(index);
    EXPECT_EQ(actionFromName(actionName(action)), action);
  }
  EXPECT_EQ(kindFromName("Blink"), std::nullopt);
}

}  // namespace
}  // namespace tarn::ui
