/*
 * Hosts two texts that each listen for shakes, the second one behind a published flag, then feeds
 * motions straight to DeviceShake::motionEnded and counts the callbacks.
 */
#include "app/DeviceShake.h"

#include <gtest/gtest.h>

#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/reactive/Published.h"
#include "platform/ui/Host.h"
#include "platform/ui/PublishedBinding.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Views.h"

namespace tarn {
namespace {

TEST(DeviceShake, EveryShownViewWithTheModifierRunsOncePerShake) {
  VirtualMainLoop loop;
  int first = 0;
  int second = 0;
  Published<bool> isShown{true};
  ui::Host host([&](ui::Scope&) {
    return ui::VStack(DeviceShake::onDeviceShake(ui::Text("a"), [&] { ++first; }),
                      ui::When(isShown.get(), [&] { return DeviceShake::onDeviceShake(ui::Text("b"), [&] { ++second; }); }));
  });
  ui::TestDriver driver(host);
  DeviceShake::motionEnded(DeviceShake::MotionSubtype::shake);
  // A motion of another kind must raise neither counter, so both stay at 1 from the shake before
  // it.
  DeviceShake::motionEnded(DeviceShake::MotionSubtype::remoteControl);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);

  isShown.set(false);
  // The drain lets the host take in the changed flag before the next shake.
  driver.drain();
  DeviceShake::motionEnded(DeviceShake::MotionSubtype::shake);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1) << "a view that left the screen no longer listens";
}

}  // namespace
}  // namespace tarn
