// Expected: a value or an error message, returned by the web layer's fallible calls (starting the
// server, drawing random bytes). The error is a sentence for the user: it names the thing and the
// bad value. Reading value() of an error, or error() of a value, is a bug (asserted).
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace tarn::web {

struct Error {
  std::string message;
};

template <class T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit on purpose
  Expected(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool hasValue() const { return state_.index() == 0; }
  explicit operator bool() const { return hasValue(); }

  T& value() & {
    assert(hasValue() && "value() of an error");
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(hasValue() && "value() of an error");
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(hasValue() && "value() of an error");
    return std::get<0>(std::move(state_));
  }
  const std::string& error() const {
    assert(!hasValue() && "error() of a value");
    return std::get<1>(state_).message;
  }

 private:
  std::variant<T, Error> state_;
};

}  // namespace tarn::web
