/*
 * Shows a toolbar menu, a toolbar button and tappable section headers in a Host and drives them by
 * identifier, label or text. Each control's action is a note() that writes its own word into the
 * fixture's journal, so comparing the whole journal proves which actions ran, how often and in
 * what order.
 */
#include "kit/ToolbarMenu.h"

#include <gtest/gtest.h>

#include "kit/TappableSectionHeader.h"
#include "kit/ToolbarButton.h"
#include "kit/ViewFixture.h"
#include "platform/ui/Views.h"

namespace tarn {
namespace {

using ui::byId;
using ui::byKind;
using ui::byLabel;
using ui::byText;
using ui::Kind;

struct KitFixture : testing::ViewFixture {
  // Two plain options and one submenu of three. Every action notes a different word, so choosing
  // the wrong entry shows in the journal.
  ToolbarMenuViewModel sortMenu() {
    using Option = ToolbarMenuViewModel::Option;
    return ToolbarMenuViewModel{
        "sort_order_menu", Assets::Image::sortOrder,
        {Option{"sort_by_name", Assets::Image::alphabet, Option::Button{note("name")}, "Name"},
         Option{"sort_by_recency", Assets::Image::recency, Option::Button{note("recency")}, "Most Recent"},
         Option{"sort_by_practice_time", Assets::Image::timer,
                Option::Submenu{{{"sort_practiceTime_last7Days", std::nullopt, "Last 7 days", note("7")},
                                 {"sort_practiceTime_last30Days", std::nullopt, "Last 30 days", note("30")},
                                 {"sort_practiceTime_allMonths", std::nullopt, "All time", note("all")}}},
                "Most Practiced"}}};
  }
};

TEST_F(KitFixture, AToolbarMenuListsOptionsAndSubmenusInModelOrder) {
  auto& ui = show([this] { return ToolbarMenu{sortMenu()}.body(); });
  const ui::Node& menu = ui.the(byId("sort_order_menu"));
  // The icon lies two levels down: the menu's first child is its label, and the label's first
  // child is the image.
  EXPECT_EQ(menu.children().front().children().front().prop("systemName"), "arrow.up.arrow.down");
  // The submenu's entries count as buttons within the menu and appear in its place in the order;
  // its own title, "Most Practiced", is missing because a submenu is not a Button node.
  EXPECT_EQ(ui.texts(byKind(Kind::Button).within(byId("sort_order_menu"))),
            (std::vector<std::string>{"Name", "Most Recent", "Last 7 days", "Last 30 days", "All time"}));
  EXPECT_EQ(ui.the(byId("sort_by_name")).prop("systemImage"), "textformat");
  EXPECT_EQ(ui.the(byId("sort_practiceTime_last7Days")).prop("systemImage"), nullptr) << "no icon: the title alone";

  // The path is made of visible titles, not identifiers, and names the submenu before its entry.
  ui.choose(byId("sort_order_menu"), {"Most Practiced", "Last 30 days"});
  ui.choose(byId("sort_order_menu"), {"Name"});
  EXPECT_EQ(journal, (std::vector<std::string>{"30", "name"}));
  // A choice has to close the menu and also the submenu it passed through.
  EXPECT_EQ(ui.the(byId("sort_order_menu")).prop("open"), false);
  EXPECT_EQ(ui.the(byId("sort_by_practice_time")).prop("open"), false);
}

TEST_F(KitFixture, AToolbarButtonCarriesItsLabelVerbatimAndRunsItsAction) {
  auto& ui = show([this] {
    return ToolbarButton{ButtonModel{"add item", note("add"), Assets::Image::docBadgePlus}}.body();
  });
  EXPECT_EQ(ui.the(byLabel("add item")).children().front().prop("systemName"), "doc.badge.plus");
  ui.tap(byLabel("add item"));
  EXPECT_EQ(journal, (std::vector<std::string>{"add"}));
}

TEST_F(KitFixture, ASectionHeaderIsOneFullWidthTextThatTakesTapsAnywhere) {
  auto& ui = show([this] {
    return ui::List(ui::Section(TappableSectionHeader{{Assets::Image::archiveBox, "Archive"}, note("toggle")}.body(), {}),
                    ui::Section(TappableSectionHeader{{Assets::Image::checkmark, ""}, note("empty")}.body(), {}));
  });
  // The text starts with a space because the icon is the first run and a space parts it from the
  // title. An empty title therefore leaves just " ", which is how the second header is found
  // below.
  const ui::Node& header = ui.the(byText(" Archive"));
  EXPECT_EQ(header.prop("runs")[0]["image"], "archivebox");
  EXPECT_EQ(header.prop("frame")["maxWidth"], "infinity");
  EXPECT_EQ(header.prop("frame")["alignment"], "leading");
  EXPECT_EQ(header.prop("contentShape"), "rectangle") << "the empty space right of the title takes taps too";
  ui.tap(byText(" Archive"));
  ui.tap(byText(" "));  // an empty title still shows its icon and takes taps
  EXPECT_EQ(journal, (std::vector<std::string>{"toggle", "empty"}));
}

}  // namespace
}  // namespace tarn
