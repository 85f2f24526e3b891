// DeviceShake: the shake hook. The window turns the end of every shake motion into the
// notification "deviceDidShakeNotification" on the default notification centre (motionEnded),
// and onDeviceShake() makes a view run an action for each such notification while it is on
// screen. No view of the program uses it: shakes are posted and nothing observes them.
// On this desktop platform nothing produces motion events; motionEnded is the entry a shake
// would come through. Main thread: posting delivers synchronously, so actions run during the
// handling of the shake.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Publisher.h"
#include "platform/ui/Node.h"

namespace tarn {

struct DeviceShake {
  /// The platform's motion subtypes; a shake is 1.
  enum class MotionSubtype { none = 0, shake = 1, remoteControl = 100 };

  static constexpr std::string_view kNotificationName = "deviceDidShakeNotification";

  /// The default centre's notifications of this name: one per ended shake, no contents.
  static Publisher<std::monostate> notifications();
  /// The window's handler of an ended motion: a shake posts one notification; any other
  /// subtype nothing. The event is not passed on.
  static void motionEnded(MotionSubtype subtype);
  /// `content` running `action` on every shake while it is on screen (subscribed when it
  /// appears, dropped when it disappears).
  static ui::Node onDeviceShake(ui::Node content, std::function<void()> action);

 private:
  static PassthroughSubject<std::monostate>& center();
};

}  // namespace tarn
