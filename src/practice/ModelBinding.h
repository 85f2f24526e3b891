// modelBinding(): a Binding over one property of a view model held weakly, read through the
// model's getter and written through its setter, so a control never keeps the model alive. Once
// the model is gone, reads give the property type's empty value (T{}) and writes do nothing.
// Private to the practice screen's views. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/ui/Binding.h"

namespace tarn {

template <class Model, class Get, class Set>
auto modelBinding(std::weak_ptr<Model> weak, Get get, Set set) {
  using T = std::decay_t<std::invoke_result_t<Get, const Model&>>;
  return ui::Binding<T>(
      [weak, get] {
        auto model = weak.lock();
        return model ? T(std::invoke(get, *model)) : T{};
      },
      [weak, set](T value) {
        if (auto model = weak.lock()) std::invoke(set, *model, std::move(value));
      });
}

}  // namespace tarn
