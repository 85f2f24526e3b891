/*
 * Builds the button node anew from the two fields on each call.
 */
#include "app/SwipeButton.h"

#include "platform/ui/Views.h"

namespace tarn {

ui::Node SwipeButton::body() const {
  return ui::Button(model.action, Assets::image(model.image)).label(model.accessibilityLabel).tint(tint);
}

}  // namespace tarn
