/*
 * Checks the metronome's buttons in two ways: by building a control's node and reading its
 * properties, and by showing the control in a Host and tapping it. The tapping tests go from the
 * driver through a MetronomeViewModel to one offline Metronome, then read back the tempo, the
 * playing state or the button's drawn layers. Nothing runs in real time: a test moves the virtual
 * loop itself, and sound exists only where play() renders it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "kit/MetronomeButton.h"
#include "kit/PlayPauseButton.h"
#include "kit/TapTempoButton.h"
#include "metronome/MetronomeViewModel.h"
#include "kit/ViewFixture.h"
#include "platform/ui/Views.h"

namespace tarn {
namespace {

using ui::byId;
using ui::byLabel;

// Turns seconds into frames and frames back into seconds in play(); both directions must use one
// rate, or the sound and the virtual clock drift apart.
constexpr double kRate = 44100.0;

// The controls drawn over real view models of one metronome on the offline device.
struct ControlsFixture : testing::ViewFixture {
  // The metronome runs on the clock of `loop`, a base class member, which is therefore constructed
  // before it and destroyed after it.
  std::shared_ptr<Metronome> metronome = Metronome::make({audio::OutputChoice::Offline, &loop.virtualClock()});

  /// Renders `seconds` of audio so the clicks are reported to the main queue.
  void play(double seconds) {
    // Truncates to whole frames: 0.125 s is 5,512.5 frames and renders 5,512.
    const auto frames = static_cast<std::int64_t>(seconds * kRate);
    for (std::int64_t done = 0; done < frames;) {
      // Blocks hold at most 256 frames and the last takes the rest: 5,512 frames make 21 full
      // blocks and one of 136.
      const auto count = static_cast<std::uint32_t>(std::min<std::int64_t>(256, frames - done));
      (void)metronome->engine().offlineDevice()->render(count);
      // The clock follows each block by exactly the time rendered, so work that falls due during
      // the sound runs between blocks and not in one burst at the end.
      loop.advance(count / kRate);
      done += count;
    }
    // Runs what is still queued on the main loop, so a caller sees the result of the last block's
    // clicks.
    loop.drain();
  }
  const ui::Node& inner(const ui::Query& query) const { return driver->the(query); }
  // The layers hang on the first child of the node found, not on the node itself. Layer 0 carries
  // the shape and the shadow, layer 1 the fill. Read the result at once, since a tap can change
  // the face.
  const ui::Value& face(const ui::Query& query) const {
    return driver->the(query).children().front().prop("backgroundLayers");
  }
};

TEST_F(ControlsFixture, TheTapTempoButtonIsSmallInTheCompactRowAndReservesADetailLineOnAScreen) {
  struct Case {
    bool compact;
    double width;
    std::size_t lines;
  };
  // The full-size button has a second child although no detail text is given here: the line is
  // reserved, so the height need not change once text appears.
  for (const Case& c : {Case{true, 50.8, 1}, Case{false, 58, 2}}) {
    SCOPED_TRACE(c.compact);
    TapTempoButton button{{c.compact, [] {}}, std::nullopt};
    const ui::Node node = button.body();
    EXPECT_EQ(node.identifier(), "tap_tempo_tool");
    EXPECT_EQ(node.accessibilityLabel(), "tap tempo tool");
    EXPECT_DOUBLE_EQ(node.children().front().prop("frame")["width"].get<double>(), c.width);
    EXPECT_EQ(node.children().size(), c.lines);
    EXPECT_FALSE(button.content().circular) << "a rounded square in both places";
    EXPECT_TRUE(button.content().imageOffset.width == 0);
  }
}

TEST_F(ControlsFixture, TappingTapTempoRunsTheToolOnceAndALongPressRunsNothing) {
  auto model = MetronomeViewModel::make(MetronomeViewModel::Display::Compact, std::nullopt, metronome);
  auto& ui = show([&] { return TapTempoButton{*model->tapTempoTool(), std::nullopt}.body(); });
  ui.tap(byId("tap_tempo_tool"));
  // This virtual pause is the whole interval between the taps, so the tempo is 60 / 0.4 = 150. A
  // tool that ran twice per tap would also see intervals of zero.
  loop.advance(0.4);
  ui.tap(byId("tap_tempo_tool"));
  EXPECT_EQ(model->tempo(), 150) << "two taps 0.4 s apart";
  // The driver throws when the control it finds has no long-press action, so the exception itself
  // is the proof that nothing can run.
  EXPECT_THROW(ui.longPress(byId("tap_tempo_tool")), std::runtime_error);
}

TEST_F(ControlsFixture, ThePlayPauseFaceShowsTheBellInEitherScheme) {
  struct Case {
    bool bellOn;
    ui::ColorScheme scheme;
    const char* fill;
    const char* shadowColor;
    double radius;
  };
  // With the bell on, the given red is ignored and only the shadow's radius depends on the scheme.
  // With it off, the fill is the red as each scheme resolves it, and the shadow has the values
  // PaletteTest expects of accentTint, fully transparent in the dark.
  const Case cases[] = {
      {true, ui::ColorScheme::Light, "#5E81AC66", "#5E81AC66", 4.0},
      {true, ui::ColorScheme::Dark, "#5E81AC66", "#5E81AC66", 0.5},
      {false, ui::ColorScheme::Light, "#FF3B30FF", "#5E81AC4D", 4.0},
      {false, ui::ColorScheme::Dark, "#FF453AFF", "#00000000", 4.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bellOn << " " << colorSchemeName(c.scheme));
    // Must stand before the views are built, because colours resolved without an explicit scheme
    // take the one in force; it ends with this pass of the loop.
    ui::ColorSchemeScope scheme(c.scheme);
    PlayPauseButtonModel model{"play pause button", MetronomeIcon::playPause, true, ButtonSize::large, c.bellOn, [] {}};
    const ui::Node node = PlayPauseButton{model, ui::Color::red()}.body();
    EXPECT_EQ(node.accessibilityLabel(), "play pause button");
    // Label and identifier sit on different nodes, the outer one and the inner button, so byLabel
    // and byId each have one node to find.
    EXPECT_FALSE(node.identifier().has_value());
    const ui::Node& button = node.children().front();
    EXPECT_EQ(button.identifier(), "play pause button");
    EXPECT_FALSE(button.accessibilityLabel().has_value()) << "the inner button has no label";
    EXPECT_EQ(button.children().front().prop("offset"), (ui::Value{{"x", 2.0}, {"y", 0.0}}));
    EXPECT_DOUBLE_EQ(button.prop("frame")["width"].get<double>(), 94);
    // The face is drawn by the button style; check the style's output directly.
    const PlayPauseButton control{model, ui::Color::red()};
    const ActionShortcutButton shortcut = control.button(c.scheme).shortcutButton();
    EXPECT_TRUE(shortcut.circular);
    // The style is fed the shortcut's own shape, colour and shadow, so the layers read below show
    // what the control chose for this scheme.
    const ui::Node styled = NeumorphicButton(shortcut.circular, shortcut.elevatedBackgroundColor, shortcut.shadow)
                                .makeBody(ui::Image("play.fill"), false);
    EXPECT_EQ(styled.prop("backgroundLayers")[1]["fill"], c.fill);
    EXPECT_EQ(styled.prop("backgroundLayers")[0]["shadow"]["color"], c.shadowColor);
    EXPECT_EQ(styled.prop("backgroundLayers")[0]["shadow"]["radius"], c.radius);
  }
}

TEST_F(ControlsFixture, EachClickFlipsThePlayPauseFaceAndATapRunsTheModelOnce) {
  auto model = MetronomeViewModel::make(MetronomeViewModel::Display::Compact, std::nullopt, metronome);
  // Needed before playback here, because the face depends on the metronome's clicks reaching the
  // model.
  model->attachToMetronome();
  auto& ui = show([&] { return PlayPauseButton{model->playPauseButton(), std::nullopt}.body(); });
  EXPECT_EQ(face(byId("play pause button"))[1]["fill"], "#FAFBFCFF");

  ui.tap(byId("play pause button"));
  ASSERT_TRUE(metronome->isPlaying());
  std::vector<std::string> fills;
  // Eight looks of 0.125 s cover about two clicks, four looks to each. The test asks only that
  // both fills turn up, not at which step.
  for (int step = 0; step < 8; ++step) {
    play(0.125);  // 120 bpm: a click every half second
    ui.drain();
    fills.push_back(face(byId("play pause button"))[1]["fill"].get<std::string>());
  }
  EXPECT_NE(std::find(fills.begin(), fills.end(), "#5E81AC66"), fills.end()) << "the bell lit";
  EXPECT_NE(std::find(fills.begin(), fills.end(), "#FAFBFCFF"), fills.end()) << "and went off again";

  // This goes through the outer, labelled node. An action run twice by one tap would stop the
  // metronome and start it again, and the next check would fail.
  ui.tap(byLabel("play pause button"));
  EXPECT_FALSE(metronome->isPlaying());
  EXPECT_EQ(face(byId("play pause button"))[1]["fill"], "#FAFBFCFF") << "stopping switches the bell off";
  EXPECT_THROW(ui.longPress(byId("play pause button")), std::runtime_error) << "no long-press action";
}

TEST_F(ControlsFixture, StepButtonsFromTheModelsTapAndLongPressWithTheirLimits) {
  auto model = MetronomeViewModel::make(MetronomeViewModel::Display::Compact, std::nullopt, metronome);
  auto& ui = show([&] {
    // Only the minus button is given a colour, so the white fill checked below has to come from
    // that argument.
    return ui::HStack(MetronomeButton::fromModel(model->minusButton(), ui::Color::white()).body(),
                      MetronomeButton::fromModel(model->plusButton()).body());
  });
  ui.tap(byId("minus button"));
  ui.tap(byLabel("minus button"));
  ui.longPress(byId("plus button"));
  // From 120, two taps of 1 lead to 118 and one long press of 10 to 128.
  EXPECT_EQ(model->tempo(), 128);
  EXPECT_DOUBLE_EQ(ui.the(byId("minus button")).prop("frame")["width"].get<double>(), 50.8);
  EXPECT_EQ(face(byId("minus button"))[0]["shape"], "roundedRectangle");
  EXPECT_EQ(face(byId("minus button"))[1]["fill"], "#FFFFFFFF");
}

TEST_F(ControlsFixture, AMetronomeButtonWithoutAShadowCastsTheDefaultOne) {
  MetronomeButton button(ui::Image("arrow.down"), ButtonSize::regular, [] {});
  EXPECT_EQ(button.shadow.radius, NeumorphicButton::defaultShadow().radius);
  EXPECT_EQ(button.shadow.color, NeumorphicButton::defaultShadow().color);
  button.setShadow(NeumorphicButton::Shadow{ui::Color::black(), 1});
  // An empty shadow restores the default instead of keeping the last one set: the radius goes from
  // 1 back to 4.
  button.setShadow(std::nullopt);
  EXPECT_EQ(button.shadow.radius, 4.0);
  EXPECT_FALSE(button.shortcutButton().detailText.has_value());
  EXPECT_FALSE(button.shortcutButton().shouldReserveSpaceForDetailText);
}

}  // namespace
}  // namespace tarn
