// binding(): a Binding over a view model's Published property, so a control reads the property
// when the tree is built and assigns it (publishing) when the user acts. The binding holds the
// property weakly: once the property is gone, reads give T{} and writes do nothing.
// Main thread.
#pragma once

#include <utility>

#include "platform/reactive/Published.h"
#include "platform/ui/Binding.h"

namespace tarn::ui {

template <class T>
Binding<T> binding(const Published<T>& property) {
  auto weak = property.weakCore();
  return Binding<T>(
      [weak] {
        auto core = weak.lock();
        return core ? core->value() : T{};
      },
      [weak](T value) {
        if (auto core = weak.lock()) core->send(std::move(value));
      });
}

}  // namespace tarn::ui
