// Action: what a node accepts from its user. A snapshot lists the actions of each node by
// actionName(); an event names one of them, with a value whose shape the action fixes (see
// docs/ui-snapshot.md). Pure values, any thread.
#pragma once

#include <optional>
#include <string_view>

namespace tarn::ui {

enum class Action {
  Tap,          // value null
  LongPress,    // value null; never also fires Tap
  Press,        // value bool: finger down (true) or up (false); buttons with a pressed style
  SetText,      // value string: the field's whole new text
  Submit,       // value null: the keyboard's submit key
  Focus,        // value null: the field takes the keyboard focus
  Blur,         // value null: the field gives up the focus
  Toggle,       // value bool (the new state) or null (flip)
  Select,       // value integer: index of the segment, tab or entry chosen
  SetExpanded,  // value bool: a collapsible section opens or closes
  Swipe,        // value "reveal", "full" or "close": trailing swipe of a row
  Delete,       // value null: swipe-to-delete of a deletable row
  Back,         // value null: pop the top screen of a navigation stack
  Dismiss,      // value null: close a sheet, or a menu that is open
  Confirm,      // value null: the alert's default button
  OpenLink,     // value string: the URL of a link in attributed text
};

/// The snapshot name of an action: lower camel case ("longPress", "setText").
std::string_view actionName(Action action);
/// The action of a snapshot name; none for an unknown name.
std::optional<Action> actionFromName(std::string_view name);

}  // namespace tarn::ui
