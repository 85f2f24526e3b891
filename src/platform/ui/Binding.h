// Binding: two-way access to one value that lives elsewhere (view state, a view model's
// property): a getter and a setter. Controls read through it when the tree is built and write
// through it when the user acts. A plain copyable value; whether a write redraws depends on what
// the setter does (view state and published properties do). Main thread.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace tarn::ui {

template <class T>
class Binding {
 public:
  Binding(std::function<T()> get, std::function<void(T)> set)
      : get_(std::move(get)), set_(std::move(set)) {}

  /// A binding that always reads `value` and ignores writes.
  static Binding constant(T value) {
    return Binding([value] { return value; }, [](T) {});
  }
  /// A binding over a variable that outlives every use of the binding.
  static Binding of(T& variable) {
    return Binding([&variable] { return variable; }, [&variable](T value) { variable = std::move(value); });
  }

  T get() const { return get_(); }
  void set(T value) const { set_(std::move(value)); }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
};

}  // namespace tarn::ui
