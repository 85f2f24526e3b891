// DefaultsError: why a user-defaults store could not be opened ("cannot open the user defaults at
// '/home/a/.local/share/tarn/standard.sqlite3': file is not a database"). A plain value; any
// thread.
#pragma once

#include <string>

#include "platform/json/ValueOrError.h"

namespace tarn {

struct DefaultsError {
  std::string message;
  friend bool operator==(const DefaultsError&, const DefaultsError&) = default;
};

template <class T>
using DefaultsResult = ValueOrError<T, DefaultsError>;

}  // namespace tarn
