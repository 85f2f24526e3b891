/*
 * Passes shakes through one process-wide subject: motionEnded() sends into it, and the view
 * wrapper subscribes on appearing and unsubscribes on disappearing. A shake sent while no wrapper
 * is subscribed has no effect.
 */
#include "app/DeviceShake.h"

#include <memory>
#include <utility>

#include "platform/reactive/Cancellable.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"

namespace tarn {

PassthroughSubject<std::monostate>& DeviceShake::center() {
  static PassthroughSubject<std::monostate> subject;
  return subject;
}

Publisher<std::monostate> DeviceShake::notifications() { return center().publisher(); }

void DeviceShake::motionEnded(MotionSubtype subtype) {
  // Every subtype is listed and there is no default, so a compiler can warn when a new one is left
  // out.
  switch (subtype) {
    case MotionSubtype::shake:
      center().send(std::monostate{});
      return;
    case MotionSubtype::none:
    case MotionSubtype::remoteControl:
      return;
  }
}

ui::Node DeviceShake::onDeviceShake(ui::Node content, std::function<void()> action) {
  return ui::Component("DeviceShakeViewModifier", [content = std::move(content), action = std::move(action)](ui::Scope& scope) {
    struct Subscription {
      Cancellable cancellable;
    };
    // Held as view state so that both handlers reach the same subscription even after a redraw.
    auto subscription = scope.stateObject<Subscription>("subscription", [] { return std::make_shared<Subscription>(); });
    // Copied because this closure may run again and must still have its content.
    ui::Node shown = content;
    return std::move(shown)
        .onAppear([subscription, action] {
          // Assigning replaces whatever subscription was held before, so appearing twice does not
          // leave two in place.
          subscription->cancellable = notifications().sink([action](const std::monostate&) { action(); });
        })
        .onDisappear([subscription] { subscription->cancellable = Cancellable(); });
  });
}

}  // namespace tarn
