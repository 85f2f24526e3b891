// Value: the JSON value type of the view tree: node props, event values and snapshots
// (nlohmann::ordered_json, so members keep the order they were written in). Any thread.
#pragma once

#include <nlohmann/json.hpp>

namespace tarn::ui {

using Value = nlohmann::ordered_json;

}  // namespace tarn::ui
