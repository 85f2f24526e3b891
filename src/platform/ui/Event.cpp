/*
 * Turns the JSON a renderer sends back into an Event, and an Event into JSON again. Text goes
 * through the bounded reader first, then through the same member checks as a ready Value.
 */
#include "platform/ui/Event.h"

#include "platform/json/JsonText.h"

namespace tarn::ui {

std::variant<Event, std::string> Event::parse(const Value& json) {
  if (!json.is_object()) return std::string("event: not a JSON object");
  Event event;
  // A missing version is accepted and stays 0, but 1.5 or "1" is an error.
  auto version = json.find("version");
  if (version != json.end()) {
    if (!version->is_number_integer()) return std::string("event: 'version' is not a whole number");
    event.version = version->get<std::int64_t>();
  }
  auto key = json.find("key");
  if (key == json.end() || !key->is_string()) return std::string("event: 'key' missing or not a string");
  event.key = key->get<std::string>();
  auto action = json.find("action");
  if (action == json.end() || !action->is_string()) return std::string("event: 'action' missing or not a string");
  auto known = actionFromName(action->get<std::string>());
  if (!known) return "event: unknown action '" + action->get<std::string>() + "'";
  event.action = *known;
  // An absent value stays null; its shape is not checked against the action here.
  auto value = json.find("value");
  if (value != json.end()) event.value = *value;
  return event;
}

std::variant<Event, std::string> Event::parse(std::string_view text) {
  // The bounded reader: nesting limited, and nothing but white space after the object.
  JsonResult<Json> json = parseJsonText(text);
  if (!json) return std::string("event: not valid JSON");
  return parse(*json);
}

Value Event::toValue() const {
  // Braced pairs that each start with a string build a JSON object, not an array.
  return Value{{"version", version}, {"key", key}, {"action", std::string(actionName(action))}, {"value", value}};
}

}  // namespace tarn::ui
