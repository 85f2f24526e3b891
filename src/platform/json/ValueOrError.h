// ValueOrError: the result of a fallible call, holding either a value or the error that kept it
// from being made. Callers check it and propagate the error by early return:
//
//   JsonResult<Exercise> exercise = fromJson<Exercise>(json);
//   if (!exercise) return exercise.error();
//
// Reading the value of an error (or the error of a value) is a bug and asserts. The type is
// [[nodiscard]]: dropping a result silently is a compile warning; a shortcut that drops an error
// on purpose says so (`valueOr`). A plain value; any thread, as far as T and E allow.
#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace tarn {

template <class T, class E>
class [[nodiscard]] ValueOrError {
  static_assert(!std::is_same_v<std::remove_cvref_t<T>, std::remove_cvref_t<E>>,
                "a value type equal to the error type would make every result ambiguous");

 public:
  using Value = T;
  using Error = E;

  ValueOrError(T value) : storage_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
  ValueOrError(E error) : storage_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit

  bool hasValue() const { return storage_.index() == 0; }
  explicit operator bool() const { return hasValue(); }

  /// Requires: hasValue().
  T& value() & {
    assert(hasValue() && "value() of an error result");
    return std::get<0>(storage_);
  }
  const T& value() const& {
    assert(hasValue() && "value() of an error result");
    return std::get<0>(storage_);
  }
  T&& value() && {
    assert(hasValue() && "value() of an error result");
    return std::get<0>(std::move(storage_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  /// Requires: !hasValue().
  const E& error() const& {
    assert(!hasValue() && "error() of a value result");
    return std::get<1>(storage_);
  }
  E&& error() && {
    assert(!hasValue() && "error() of a value result");
    return std::get<1>(std::move(storage_));
  }

  /// The value, or `fallback` when this holds an error; the error is dropped on purpose.
  T valueOr(T fallback) const& { return hasValue() ? value() : std::move(fallback); }
  T valueOr(T fallback) && { return hasValue() ? std::move(*this).value() : std::move(fallback); }

 private:
  std::variant<T, E> storage_;
};

}  // namespace tarn
