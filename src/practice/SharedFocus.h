// shareFocus(): hands the keyboard focus over both ways between a view's focus state and its view
// model: a focus the user moves reaches the model's setFocus (which adds, stores or applies what
// the field left held), and a focus the model sets moves the view's. Both run as change hooks of
// `node`, after a rebuild in which the value changed, never inside a delivery. The model is held
// weakly. Private to the practice screen's views. Main thread.
#pragma once

#include <memory>
#include <utility>

#include "platform/ui/Binding.h"
#include "platform/ui/Node.h"

namespace tarn {

template <class Model, class Focus>
ui::Node shareFocus(ui::Node node, const ui::Binding<Focus>& focus, const std::shared_ptr<Model>& model) {
  std::weak_ptr<Model> weak = model;
  node.onChange<Focus>(focus.get(), [weak](const Focus&, const Focus& now) {
    if (auto self = weak.lock()) self->setFocus(now);
  });
  node.onChange<Focus>(model->focus(), [focus](const Focus&, const Focus& now) { focus.set(now); });
  return node;
}

}  // namespace tarn
