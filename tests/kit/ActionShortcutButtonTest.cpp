/*
 * Tests a button made of an icon on a raised face, with an optional line of text below it. Some
 * tests inspect the node tree that the button's body returns; others show it in a host and touch
 * it through a driver, which is needed for pressing, the dark appearance and the actions. Taps and
 * long presses write to a journal, so their number and order can be compared. Colours are compared
 * as hex text whose last two digits are the opacity.
 */
#include "kit/ActionShortcutButton.h"

#include <gtest/gtest.h>

#include "kit/Assets.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Views.h"

namespace tarn {
namespace {

using ui::byId;
using ui::byKind;
using ui::Kind;

struct ButtonFixture : ::testing::Test {
  VirtualMainLoop loop;
  std::vector<std::string> journal;
  // Kept as a member because the host calls it again for each rendering, long after show has
  // returned.
  std::function<ActionShortcutButton()> make;
  std::unique_ptr<ui::Host> host;
  std::unique_ptr<ui::TestDriver> driver;

  // Must run before driver or face is used, since both pointers are empty until then. The driver
  // refers to the host, so the host is made first.
  ui::TestDriver& show(std::function<ActionShortcutButton()> button) {
    make = std::move(button);
    host = std::make_unique<ui::Host>([this](ui::Scope&) { return make().body(); });
    driver = std::make_unique<ui::TestDriver>(*host);
    return *driver;
  }
  ActionShortcutButton minus() {
    ActionShortcutButton button(Assets::image(Assets::Image::minus), ButtonSize::small);
    button.identifier = "minus button";
    button.accessibilityLabel = "minus button";
    button.onTap = [this] { journal.push_back("tap"); };
    button.onLongPress = [this] { journal.push_back("long"); };
    return button;
  }
  // Looks up the layers in the current tree at each call, so it can be asked again after a touch
  // or a change of appearance. The value is null while the button has no face.
  const ui::Value& face() const { return driver->the(byId("minus button")).children().front().prop("backgroundLayers"); }
};

// The width is the icon plus padding on both sides: 22 + 2 × 14.4 = 50.8 for small and 22 + 2 × 45
// = 112 for extra large. A change to one of the two columns needs the matching change in the
// other.
TEST_F(ButtonFixture, SizesSetFrameWidthAndPaddingAroundThe22PointIcon) {
  struct Case {
    ButtonSize size;
    double width, padding;
  };
  for (const Case& c : {Case{ButtonSize::small, 50.8, 14.4}, Case{ButtonSize::regular, 58, 18},
                        Case{ButtonSize::large, 94, 36}, Case{ButtonSize::extraLarge, 112, 45}}) {
    SCOPED_TRACE(c.width);
    EXPECT_DOUBLE_EQ(ActionShortcutButton::frameWidth(c.size), c.width);
    EXPECT_DOUBLE_EQ(ActionShortcutButton::padding(c.size), c.padding);
    ActionShortcutButton button(Assets::image(Assets::Image::plus), c.size);
    const ui::Node node = button.body();
    const ui::Node& inner = node.children().front();
    EXPECT_DOUBLE_EQ(inner.prop("frame")["width"].get<double>(), c.width);
    const ui::Node& icon = inner.children().front();
    EXPECT_DOUBLE_EQ(icon.prop("padding")["leading"].get<double>(), c.padding);
    EXPECT_EQ(icon.prop("frame")["width"], 22);
  }
}

TEST_F(ButtonFixture, DefaultsForAbsentArguments) {
  ActionShortcutButton button(Assets::image(Assets::Image::plus), ButtonSize::regular);
  EXPECT_EQ(button.accessibilityLabel, "");
  EXPECT_EQ(button.identifier, "");
  EXPECT_EQ(button.imageOffset.width, 0);
  const ui::Node node = button.body();
  // An empty identifier is left off the node altogether and not set as an empty string.
  EXPECT_FALSE(node.children().front().identifier().has_value());
  EXPECT_EQ(node.children().size(), 1u) << "no detail text and no reserved room: as tall as the button";
}

// The hidden line holds the place of a later text, so the button's height needn't change when a
// countdown appears. A real text takes over the same second child and loses the zero opacity.
TEST_F(ButtonFixture, ReservedRoomIsAnInvisibleDetailLine) {
  ActionShortcutButton button(Assets::image(Assets::Image::timer), ButtonSize::regular);
  button.shouldReserveSpaceForDetailText = true;
  ui::Node reserved = button.body();
  ASSERT_EQ(reserved.children().size(), 2u);
  EXPECT_EQ(reserved.children()[1].textValue(), "00:00");
  EXPECT_EQ(reserved.children()[1].prop("opacity"), 0);
  button.detailText = "04:59";
  ui::Node shown = button.body();
  EXPECT_EQ(shown.children()[1].textValue(), "04:59");
  EXPECT_EQ(shown.children()[1].prop("lineLimit"), 1);
  EXPECT_EQ(shown.children()[1].prop("opacity"), nullptr);
}

// The resting face has two layers with the shadow on the lower one only. Pressing removes both and
// lowers the icon's opacity from FF to 40, about a quarter; lifting the finger brings the face
// back.
TEST_F(ButtonFixture, HoldingTheButtonDownRemovesFaceAndShadowAndFadesTheIcon) {
  auto& ui = show([this] { return minus(); });
  const ui::Node& icon = ui.the(byId("minus button")).children().front();
  EXPECT_EQ(icon.prop("foreground"), "#5E81ACFF");
  ASSERT_EQ(face().size(), 2u);
  EXPECT_EQ(face()[0]["fill"], "#FAFBFCFF") << "the lower layer always uses the palette colour";
  EXPECT_EQ(face()[0]["shape"], "roundedRectangle");
  EXPECT_EQ(face()[0]["cornerRadius"], 8);
  EXPECT_EQ(face()[0]["square"], true);
  // 4D is 77 of 255, which is the 30 % of the accent colour.
  EXPECT_EQ(face()[0]["shadow"]["color"], "#5E81AC4D") << "the default shadow: accent at 30 %";
  EXPECT_EQ(face()[0]["shadow"]["radius"], 4);
  EXPECT_EQ(face()[1]["shadow"], nullptr);

  ui.press(byId("minus button"), ui::Finger::Down);
  EXPECT_EQ(face(), nullptr);
  // The icon is looked up again, because the earlier reference was taken before the press.
  EXPECT_EQ(ui.the(byId("minus button")).children().front().prop("foreground"), "#5E81AC40");
  ui.press(byId("minus button"), ui::Finger::Up);
  EXPECT_EQ(face().size(), 2u);
}

TEST_F(ButtonFixture, TheDefaultShadowIsInvisibleInTheDarkAppearance) {
  auto& ui = show([this] { return minus(); });
  ui.host().setColorScheme(ui::ColorScheme::Dark);
  ui.drain();
  // The shadow entry is still there in the dark appearance, but its colour has zero opacity.
  EXPECT_EQ(face()[0]["shadow"]["color"], "#00000000");
  EXPECT_EQ(face()[0]["fill"], "#242426FF");
}

// A custom background colours only the upper layer; the lower one keeps the palette colour and
// carries the custom shadow.
TEST_F(ButtonFixture, ACircularFaceWithItsOwnColourAndShadow) {
  auto& ui = show([this] {
    ActionShortcutButton button = minus();
    button.circular = true;
    button.setElevatedBackgroundColor(ui::Color::red());
    button.shadow = ActionShortcutButton::Shadow{ui::Color::black(), 1.5};
    return button;
  });
  (void)ui;
  EXPECT_EQ(face()[0]["shape"], "circle");
  EXPECT_EQ(face()[0]["fill"], "#FAFBFCFF");
  EXPECT_EQ(face()[1]["fill"], "#FF3B30FF");
  EXPECT_EQ(face()[0]["shadow"]["radius"], 1.5);
}

// The three touches give three entries: a long press adds its own and no tap besides, and a touch
// on the text below counts like one on the icon.
TEST_F(ButtonFixture, ATouchAnywhereRunsItsActionOnceAndALongPressNeverAlsoTaps) {
  auto& ui = show([this] {
    ActionShortcutButton button = minus();
    button.detailText = "2";
    return button;
  });
  ui.tap(byId("minus button"));
  ui.tap(ui::byText("2"));  // the detail text is part of the control
  ui.longPress(byId("minus button"));
  EXPECT_EQ(journal, (std::vector<std::string>{"tap", "tap", "long"}));
}

// Without handlers the control doesn't accept the actions at all, so the driver throws when told
// to tap it instead of doing nothing quietly.
TEST_F(ButtonFixture, WithoutActionsTouchesDoNothing) {
  auto& ui = show([] {
    ActionShortcutButton button(Assets::image(Assets::Image::stopwatch), ButtonSize::regular);
    button.identifier = "stopwatch";
    return button;
  });
  EXPECT_FALSE(ui.the(byId("stopwatch")).accepts(ui::Action::Tap));
  EXPECT_FALSE(ui.the(byId("stopwatch")).accepts(ui::Action::LongPress));
  EXPECT_THROW(ui.tap(byId("stopwatch")), std::runtime_error);
}

}  // namespace
}  // namespace tarn
