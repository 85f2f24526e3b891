/*
 * Checks the table that links image cases to system symbol names and shared image nodes. The tests
 * fix the order of the cases, which of them share a symbol or a node, and that the icon file used
 * for the page has an entry for each symbol. A new or moved case therefore affects the positions
 * and counts here as well as that file.
 */
#include "kit/Assets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/ui/Value.h"

namespace tarn {
namespace {

TEST(Assets, TheCasesStandInDeclarationOrderWithTheirSymbols) {
  const auto& cases = Assets::allCases();
  ASSERT_EQ(cases.size(), 42u);
  EXPECT_EQ(cases.front(), Assets::Image::alphabet);
  EXPECT_EQ(cases.back(), Assets::Image::trash);
  EXPECT_EQ(cases[35], Assets::Image::timer) << "timer stands before the four thumbs cases";
  EXPECT_EQ(cases[38], Assets::Image::thumbsUpOutline);
  EXPECT_EQ(cases[39], Assets::Image::thumbsUpFill);
  EXPECT_EQ(Assets::systemName(Assets::Image::alphabet), "textformat");
  EXPECT_EQ(Assets::systemName(Assets::Image::history), "text.book.closed.fill");
  EXPECT_EQ(Assets::systemName(Assets::Image::rhythms), "music.quarternote.3");
  std::set<std::string_view> symbols;
  for (auto image : cases) symbols.insert(Assets::systemName(image));
  // Of 42 cases, the five graphs count as one symbol, which takes away four, and delete and trash
  // as one, which takes away one more: 37.
  EXPECT_EQ(symbols.size(), 37u) << "five graph cases share one symbol, delete and trash another";
}

TEST(Assets, DeleteAndTrashShareOneImageAndTheGraphsDifferOnlyInTheirValue) {
  // Comparing addresses shows that image returns a reference to one stored node and doesn't build
  // a new one for each call.
  EXPECT_EQ(&Assets::image(Assets::Image::delete_), &Assets::image(Assets::Image::trash));
  EXPECT_EQ(&Assets::image(Assets::Image::metronome), &Assets::image(Assets::Image::metronome));
  const std::pair<Assets::Image, double> graphs[] = {{Assets::Image::graph0P, 0.0}, {Assets::Image::graph25P, 0.25},
                                                     {Assets::Image::graph50P, 0.5}, {Assets::Image::graph75P, 0.75},
                                                     {Assets::Image::graph100P, 1.0}};
  // Collects addresses and not contents: the five graphs have the same symbol but must be five
  // separate nodes, each with its own value.
  std::set<const ui::Node*> distinct;
  for (const auto& [image, value] : graphs) {
    SCOPED_TRACE(value);
    const ui::Node& node = Assets::image(image);
    distinct.insert(&node);
    EXPECT_EQ(node.prop("systemName"), "chart.bar.xaxis");
    EXPECT_EQ(node.prop("variableValue"), value);
  }
  EXPECT_EQ(distinct.size(), 5u);
  EXPECT_EQ(Assets::image(Assets::Image::graph).prop("variableValue"), nullptr);
}

TEST(Assets, ThePagesIconTableCoversEverySymbol) {
  // Reads the file from the source tree through a path set at build time, so the test doesn't
  // depend on the working directory.
  std::ifstream file(std::string(TARN_SOURCE_DIR) + "/src/kit/SymbolIcons.json");
  ASSERT_TRUE(file.good());
  const ui::Value table = ui::Value::parse(file);
  EXPECT_EQ(table["iconSet"], "@mdi/svg");
  for (auto image : Assets::allCases()) {
    SCOPED_TRACE(std::string(Assets::systemName(image)));
    EXPECT_TRUE(table["symbols"].contains(std::string(Assets::systemName(image))));
  }
  // These names are spelled out instead of taken from the cases; text.book.closed, for one,
  // differs from the filled symbol that history uses.
  for (const char* tabSymbol : {"metronome", "text.book.closed", "sparkles", "heart"}) {
    EXPECT_TRUE(table["symbols"].contains(tabSymbol)) << tabSymbol;
  }
}

// The metronome icons have their own function for symbol names, so both routes from an icon to a
// symbol must agree.
TEST(Assets, MetronomeIconsMapToTheirCases) {
  for (auto icon : {MetronomeIcon::arrowDown, MetronomeIcon::arrowUp, MetronomeIcon::minus, MetronomeIcon::playPause,
                    MetronomeIcon::plus, MetronomeIcon::tapTempo}) {
    EXPECT_EQ(Assets::systemName(Assets::imageFor(icon)), systemSymbolName(icon));
  }
}

}  // namespace
}  // namespace tarn
