// Json: the document model of every stored value, nlohmann::ordered_json, which keeps an object's
// members in the order they were added. Encoders add a record's fields in declaration order, so
// the text lists them in that order; readers look members up by key and never rely on order.
// Text goes in and out only through JsonText (bounded parsing, exact number text); the coding of
// values is JsonCoding.
#pragma once

#include <nlohmann/json.hpp>

namespace tarn {

using Json = nlohmann::ordered_json;

}  // namespace tarn
