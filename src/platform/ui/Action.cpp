/*
 * One table serves both directions, so a name written for an action reads back as the same action.
 */
#include "platform/ui/Action.h"

#include <array>
#include <utility>

namespace tarn::ui {

namespace {
// The size must equal the number of entries: a larger one would leave value-initialised pairs, and
// the empty name would then read as Tap.
constexpr std::array<std::pair<Action, std::string_view>, 16> kNames{{
    {Action::Tap, "tap"}, {Action::LongPress, "longPress"}, {Action::Press, "press"},
    {Action::SetText, "setText"}, {Action::Submit, "submit"}, {Action::Focus, "focus"},
    {Action::Blur, "blur"}, {Action::Toggle, "toggle"}, {Action::Select, "select"},
    {Action::SetExpanded, "setExpanded"}, {Action::Swipe, "swipe"}, {Action::Delete, "delete"},
    {Action::Back, "back"}, {Action::Dismiss, "dismiss"}, {Action::Confirm, "confirm"},
    {Action::OpenLink, "openLink"},
}};
}  // namespace

std::string_view actionName(Action action) {
  for (const auto& [value, name] : kNames)
    if (value == action) return name;
  // Reached only by a value that has no entry in the table.
  return "tap";
}

std::optional<Action> actionFromName(std::string_view name) {
  for (const auto& [value, text] : kNames)
    if (text == name) return value;
  return std::nullopt;
}

}  // namespace tarn::ui
