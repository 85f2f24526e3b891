// JsonError: why a JSON document could not be read or written, and where. `message` is the
// reason with the offending value ("expected an integer, found 1.5"), or a fixed text where the
// stored conventions give one ("Invalid number of keys found, expected one."); `path` is the
// place (JsonPath text, "" for the whole document). A plain value; any thread.
#pragma once

#include <string>

#include "platform/json/JsonPath.h"
#include "platform/json/ValueOrError.h"

namespace tarn {

struct JsonError {
  std::string path;
  std::string message;

  static JsonError at(const JsonPath& where, std::string message) {
    return JsonError{where.string(), std::move(message)};
  }

  /// "path: message", or the message alone for the whole document.
  std::string description() const { return path.empty() ? message : path + ": " + message; }

  friend bool operator==(const JsonError&, const JsonError&) = default;
};

/// The result of decoding or encoding: the value, or the error that kept it from being made.
template <class T>
using JsonResult = ValueOrError<T, JsonError>;

}  // namespace tarn
