// Event: one user action that a renderer sends back: which node (its snapshot key), which
// action, and the action's value (see docs/ui-snapshot.md). Parsing checks the shape only;
// whether the node exists and accepts the action is the Host's business. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/ui/Action.h"
#include "platform/ui/Value.h"

namespace tarn::ui {

struct Event {
  std::int64_t version = 0;
  std::string key;
  Action action = Action::Tap;
  Value value;

  /// Reads {"version", "key", "action", "value"}; the error text names the bad member
  /// ("event: unknown action 'swipeLeft'").
  [[nodiscard]] static std::variant<Event, std::string> parse(const Value& json);
  [[nodiscard]] static std::variant<Event, std::string> parse(std::string_view text);
  Value toValue() const;
};

}  // namespace tarn::ui
