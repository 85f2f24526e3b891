/*
 * Checks the Thanks tab through the running app and the letter behind it through its view model.
 * Stored flags decide at launch whether the tab is marked as new, and opening the tab clears the
 * mark and writes the flags that keep it off at the next launch. The letter's tests look at the
 * drawn text, the link targets and the parsing of its markdown.
 */
#include "app/TabView.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/TabViewModel.h"
#include "app/ThanksViewModel.h"

namespace tarn {
namespace {

using ui::byId;
using ui::byKind;
using ui::Kind;

// flag() keeps an unset key apart from a stored false, which the tests need to prove that nothing
// was written.
struct Tabs : testing::AppFixture {
  std::optional<bool> flag(std::string_view key) { return store().optionalBool(key); }
  std::string thanksTitle() const { return driver->the(byId("thanks_tab")).textValue().value_or(""); }
  std::string thanksSymbol() const { return driver->the(byId("thanks_tab")).prop("systemImage").get<std::string>(); }
};

TEST_F(Tabs, TheThanksTabIsMarkedNewOnlyForReadersOfAnEarlierLetter) {
  struct Case {
    const char* name;
    bool hasRead;
    bool aug5;
    bool jul15;
    bool markedNew;
  };
  // The mark needs one of the two earlier flags and the absence of this letter's own. In the last
  // case July is set, but so is this letter's flag, so the tab stays plain.
  const std::vector<Case> cases = {
      {"no flags", false, false, false, false},
      {"read the first letter", true, false, false, true},
      {"read the July letter", false, false, true, true},
      {"read this letter", true, true, false, false},
      {"only this letter's flag", false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The running app is taken down before the flags change, since they have to be in the store
    // when the next launch reads them. The store itself lives on, so all three keys are removed to
    // keep one case from leaking into the next.
    driver.reset();
    host.reset();
    app.reset();
    for (auto key : {TabViewModel::kHasReadThanksMessageKey, TabViewModel::kHasReadThanksMessageAug5Key,
                     TabViewModel::kHasReadJul15MessageKey}) {
      store().removeObject(key);
    }
    if (c.hasRead) store().setBool(TabViewModel::kHasReadThanksMessageKey, true);
    if (c.aug5) store().setBool(TabViewModel::kHasReadThanksMessageAug5Key, true);
    if (c.jul15) store().setBool(TabViewModel::kHasReadJul15MessageKey, true);
    auto& ui = launch();
    EXPECT_EQ(thanksTitle(), c.markedNew ? "New!" : "Thanks");
    EXPECT_EQ(thanksSymbol(), c.markedNew ? "sparkles" : "heart");

    ui.selectTab("history_tab");
    ui.selectTab("practice_tab");
    // Visiting other tabs must leave the flag as the case set it: true, or absent rather than
    // false.
    EXPECT_EQ(flag(TabViewModel::kHasReadThanksMessageAug5Key), c.aug5 ? std::optional<bool>(true) : std::nullopt)
        << "other tabs write no flag";

    ui.selectTab("thanks_tab");
    EXPECT_EQ(thanksTitle(), "Thanks");
    EXPECT_EQ(thanksSymbol(), "heart");
    EXPECT_EQ(flag(TabViewModel::kHasReadThanksMessageKey), true);
    EXPECT_EQ(flag(TabViewModel::kHasReadThanksMessageAug5Key), true);
    // Opening the tab writes two flags but not the July one, which keeps whatever the case gave
    // it.
    EXPECT_EQ(flag(TabViewModel::kHasReadJul15MessageKey), c.jul15 ? std::optional<bool>(true) : std::nullopt);

    driver.reset();
    host.reset();
    app.reset();
    launch();
    EXPECT_EQ(thanksTitle(), "Thanks") << "the mark stays off after a relaunch";
  }
}

TEST_F(Tabs, TheThanksTabShowsTheLetterWithItsLinks) {
  auto& ui = launch();
  ui.selectTab("thanks_tab");
  EXPECT_EQ(ui.the(byKind(Kind::NavigationBar)).prop("title"), "Thanks!");
  const ui::Node& letter = ui.the(byKind(Kind::Text).within(byKind(Kind::ScrollView)));
  const std::string text = letter.textValue().value_or("");
  EXPECT_NE(text.find("\n\n"), std::string::npos) << "paragraphs keep their blank lines";
  // The two characters join label and address in a markdown link, so finding them would mean that
  // raw markup reached the screen.
  EXPECT_EQ(text.find("]("), std::string::npos) << "links show their label only";
  ui.tapLink(byKind(Kind::Text).within(byKind(Kind::ScrollView)), "history of the metronome");
  EXPECT_EQ(ui.openedUrls(), std::vector<std::string>{"https://en.wikipedia.org/wiki/Metronome"});
}

TEST(ThanksViewModel, EveryLinkOfTheLetterLeadsToARealPage) {
  // No placeholder address: every target is an https page of a host outside the reserved
  // names (".invalid", ".example", ".test", ".localhost" and the "example." domains).
  std::vector<std::string> links;
  for (const auto& run : ThanksViewModel{}.letter()) {
    if (run.link) links.push_back(*run.link);
  }
  ASSERT_FALSE(links.empty()) << "the letter has inline links";
  for (const std::string& link : links) {
    SCOPED_TRACE(link);
    ASSERT_EQ(link.rfind("https://", 0), 0U);
    const std::string host = link.substr(8, link.find('/', 8) - 8);
    for (const char* reserved : {".invalid", ".example", ".test", ".localhost"}) {
      const std::string suffix = reserved;
      // The length check comes first because the subtraction would wrap around for a host shorter
      // than the suffix, and compare() throws when its start lies past the end.
      EXPECT_FALSE(host.size() >= suffix.size() && host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0);
    }
    EXPECT_EQ(host.find("example."), std::string::npos);
  }
}

TEST(ThanksViewModel, ReadsTheLetterForInlineMarkdownOnly) {
  struct Case {
    const char* markdown;
    const char* shown;
  };
  // Line breaks, heading signs and list dashes stay as typed; only inline markup such as a link is
  // resolved. Text that is not valid UTF-8 gives an empty letter.
  const std::vector<Case> cases = {
      {"One.\n\nTwo,\nstill two.", "One.\n\nTwo,\nstill two."},
      {"# Not a heading\n- not a list", "# Not a heading\n- not a list"},
      {"See [the page](https://example.invalid).", "See the page."},
      {"\xff broken", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markdown);
    std::string shown;
    for (const auto& run : ThanksViewModel::parseLetter(c.markdown)) shown += run.text;
    EXPECT_EQ(shown, c.shown);
  }
  ThanksViewModel model;
  EXPECT_EQ(model.navigationTitle(), "Thanks!");
  EXPECT_FALSE(model.letter().empty());
}

}  // namespace
}  // namespace tarn
