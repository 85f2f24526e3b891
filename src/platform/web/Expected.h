// Expected: a value or an error message, the result of the web layer's fallible calls (starting
// the server, drawing random bytes, opening the browser): the project's ValueOrError with an
// Error that is a sentence for the user, naming the thing and the bad value.
#pragma once

#include <string>

#include "platform/json/ValueOrError.h"

namespace tarn::web {

struct Error {
  std::string message;
  friend bool operator==(const Error&, const Error&) = default;
};

template <class T>
using Expected = ValueOrError<T, Error>;

}  // namespace tarn::web
