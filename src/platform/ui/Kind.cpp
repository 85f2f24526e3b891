/*
 * Translates between node kinds and their snapshot names in both directions, scanning one shared
 * table from the top, so the two functions cannot disagree about a listed kind.
 */
#include "platform/ui/Kind.h"

#include <array>
#include <utility>

namespace tarn::ui {

namespace {
// The size is written by hand, so a new kind needs its row and a larger count together. A count
// raised without a row leaves a zero-filled entry, VStack with an empty name, which kindFromName
// would then match for empty text.
constexpr std::array<std::pair<Kind, std::string_view>, 31> kNames{{
    {Kind::VStack, "VStack"}, {Kind::HStack, "HStack"}, {Kind::ZStack, "ZStack"},
    {Kind::Group, "Group"}, {Kind::Spacer, "Spacer"}, {Kind::ScrollView, "ScrollView"},
    {Kind::Grid, "Grid"}, {Kind::Text, "Text"}, {Kind::Image, "Image"}, {Kind::Label, "Label"},
    {Kind::Button, "Button"}, {Kind::Toggle, "Toggle"}, {Kind::TextField, "TextField"},
    {Kind::Picker, "Picker"}, {Kind::Segment, "Segment"}, {Kind::Menu, "Menu"},
    {Kind::MenuLabel, "MenuLabel"}, {Kind::List, "List"}, {Kind::Section, "Section"},
    {Kind::SectionHeader, "SectionHeader"}, {Kind::SwipeActions, "SwipeActions"},
    {Kind::NavigationStack, "NavigationStack"}, {Kind::NavigationBar, "NavigationBar"},
    {Kind::NavigationLink, "NavigationLink"}, {Kind::ToolbarItem, "ToolbarItem"},
    {Kind::SearchField, "SearchField"}, {Kind::TabView, "TabView"}, {Kind::Tab, "Tab"},
    {Kind::Sheet, "Sheet"}, {Kind::Alert, "Alert"}, {Kind::Chart, "Chart"},
}};
}  // namespace

std::string_view kindName(Kind kind) {
  for (const auto& [value, name] : kNames)
    if (value == kind) return name;
  // Reached just for a kind without a row.
  return "Group";
}

std::optional<Kind> kindFromName(std::string_view name) {
  for (const auto& [value, text] : kNames)
    if (text == name) return value;
  return std::nullopt;
}

}  // namespace tarn::ui
