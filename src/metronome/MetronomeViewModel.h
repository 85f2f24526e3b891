// MetronomeViewModel: the state behind the metronome's controls and the rules that turn the
// user's actions into calls on the one shared Metronome. Two kinds live side by side and drive the
// same metronome: the compact model of the practice list's metronome row (no item settings) and
// the full-size model of each practice screen (the item's ExerciseSettings, for snapping,
// bookmarks and tap tempo).
//
// Tempo rules: the tempo is a whole number kept within 1 to 500 here as well as in the metronome,
// so the tempo shown is always the tempo played. Steps of 1 (tap) and 10 (long press) saturate at
// the limits; with snapping on they move between the standard tempi instead, and a snapped long
// press never moves against the press. Bookmarks step to the previous or next bookmarked tempo.
// Every assignment of the tempo publishes it (also an equal value), hands it to the metronome and
// rewrites the tempo field's text.
//
// The tempo field: gaining the focus empties the text; losing it commits a typed whole number
// (limited to 1..500) or restores the tempo's text (see TempoText.h for what counts as a number).
//
// The visual bell flips with every click reported to this model while it is attached (see
// attachToMetronome). Every way of stopping the metronome through this model (play/pause, the end
// of a timer setting isPlaying false, an engine that fails to start) switches it off, and a click
// report that reaches the main queue after a stop is dropped, so it never lights the bell again.
//
// Threads: main queue only, all of it (asserted in debug builds). Clicks are reported on the
// global queue to a small listener that this model owns and registers with the metronome; the
// listener only posts to the main queue, holding the model weakly. (The metronome keeps a
// pending report's delegate alive until it has run; with the listener as the delegate, the model
// itself is never kept alive by, nor released on, the global queue.)
//
// Built by make(), as a shared_ptr: the button models' actions hold it weakly. Logs
// "MetronomeViewModel.init" when built and "MetronomeViewModel.deinit" when released.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "metronome/ButtonSize.h"
#include "metronome/Metronome.h"
#include "metronome/MetronomeButtonModel.h"
#include "metronome/PlayPauseButtonModel.h"
#include "metronome/Rhythm.h"
#include "metronome/TapTempo.h"
#include "model/ExerciseSettings.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Publisher.h"

namespace tarn {

class MetronomeViewModel final : public ObservableObject,
                                 public std::enable_shared_from_this<MetronomeViewModel> {
 public:
  /// Which controls the model serves: the practice list's compact row or a practice screen.
  enum class Display { Compact, FullSize };
  /// The one focusable field of the metronome.
  enum class Focus { tempoTextField };
  using ButtonSize = tarn::ButtonSize;
  using ButtonModel = MetronomeButtonModel;
  /// A limit applied to a stepped tempo (clampToMinimumTempo or clampToMaximumTempo).
  using TempoLimit = std::int64_t (*)(std::int64_t);

  static constexpr std::int64_t kMinimumTempo = 1;
  static constexpr std::int64_t kMaximumTempo = 500;
  /// The tempo of a model built without settings.
  static constexpr std::int64_t kDefaultTempo = 120;

  /// The configuration of the tempo entry field.
  struct TempoTextField {
    std::int64_t currentTempo = kDefaultTempo;
    std::string textFieldText;
    std::string accessibilityIdentifier = "current_tempo_field";
    std::string accessibilityLabel = "Current tempo field";
  };

  /// The tap-tempo tool button (drawn by the kit's tap-tempo button). `onTap` records one tap on
  /// the model, held weakly.
  struct TapTempoTool {
    bool compactDisplay = false;
    std::function<void()> onTap;
  };

  /// Builds a model over `metronome`: tempo from `settings` (limited to 1..500), else 120; sets
  /// the metronome's rhythm to zeroFour (its click count restarts). Touches neither the
  /// metronome's tempo nor its delegate: attachToMetronome does both. Logs
  /// "MetronomeViewModel.init". Requires: `metronome` is not null; the main queue.
  static std::shared_ptr<MetronomeViewModel> make(Display display,
                                                  std::optional<ExerciseSettings> settings,
                                                  std::shared_ptr<Metronome> metronome);
  ~MetronomeViewModel() override;

  bool compactDisplay() const { return display_ == Display::Compact; }
  const std::shared_ptr<Metronome>& metronome() const { return metronome_; }

  // --- Tempo -------------------------------------------------------------------------------

  std::int64_t tempo() const { return tempo_.get(); }
  /// Publishes `tempo` limited to 1..500 (also when equal to the current one), hands it to the
  /// metronome (which logs and skips an unchanged whole number) and sets the field's text to it.
  void setTempo(std::int64_t tempo);
  /// Every assigned tempo; the current one at once on subscription.
  Publisher<std::int64_t> tempoPublisher() const { return tempo_.publisher(); }
  /// The tempo as decimal text.
  std::string tempoText() const;

  /// max(value, 1) and min(value, 500): the limits the minus and plus buttons pass.
  static std::int64_t clampToMinimumTempo(std::int64_t value);
  static std::int64_t clampToMaximumTempo(std::int64_t value);

  /// Minus tap: the previous standard tempo when snapping, else limit(tempo - 1).
  void decrement(TempoLimit limit);
  /// Plus tap: the next standard tempo when snapping, else limit(tempo + 1).
  void increment(TempoLimit limit);
  /// Minus long press: the standard tempo nearest half the tempo when snapping (never above the
  /// tempo), else limit(tempo - 10).
  void decrementLongPress(TempoLimit limit);
  /// Plus long press: the standard tempo nearest twice the tempo when snapping (never below the
  /// tempo), else limit(tempo + 10).
  void incrementLongPress(TempoLimit limit);

  // --- Bookmarks ---------------------------------------------------------------------------

  /// True with settings whose bookmarks tool is on and that hold more than one bookmark.
  bool showsBookmarkButtons() const;
  /// Scanning `bookmarks` from the end, the first one strictly below the tempo.
  std::optional<std::int64_t> previousBookmark(const std::vector<std::int64_t>& bookmarks) const;
  /// Sets the tempo to the previous bookmark, or re-assigns the current tempo when there is none
  /// (or no settings).
  void selectPreviousBookmark();
  /// Sets the tempo to the first bookmark (from the start) strictly above the tempo, or
  /// re-assigns the current tempo when there is none (or no settings).
  void selectNextBookmark();

  // --- Rhythm, settings, playing -----------------------------------------------------------

  Rhythm rhythmSelection() const { return rhythmSelection_.get(); }
  /// Publishes `rhythm` and sets it as the metronome's rhythm (its click count restarts).
  void setRhythmSelection(Rhythm rhythm);
  Publisher<Rhythm> rhythmSelectionPublisher() const { return rhythmSelection_.publisher(); }

  const std::optional<ExerciseSettings>& exerciseSettings() const { return exerciseSettings_.get(); }
  /// Publishes `settings`; the bookmark buttons, snapping and tap tempo follow them from now on.
  /// The tempo is not touched.
  void setExerciseSettings(std::optional<ExerciseSettings> settings);
  Publisher<std::optional<ExerciseSettings>> exerciseSettingsPublisher() const {
    return exerciseSettings_.publisher();
  }

  /// Makes this the model the metronome reports to: re-assigns the current tempo (pushing it to
  /// the metronome and resetting the field's text), then registers this model's click listener
  /// as the metronome's delegate. A bell left lit while the metronome is stopped goes off.
  void attachToMetronome();
  /// True when this model's listener is the metronome's delegate (it gets the clicks).
  bool isAttachedToMetronome() const;

  /// The metronome's isPlaying.
  bool isPlaying() const;
  /// true starts the metronome, false stops it. Whenever the metronome is not playing afterwards
  /// (stopped, or its engine did not start), the visual bell is switched off.
  void setIsPlaying(bool playing);
  /// The play/pause action: setIsPlaying(!isPlaying()).
  void togglePlaying();

  // --- Tap tempo ---------------------------------------------------------------------------

  /// One tap, at the main queue's monotonic time. From the second tap of a series on, sets the
  /// tempo from the tapping speed: the nearest standard tempo when the settings snap, else the
  /// whole tempo of the average (see TapTempo), limited to 1..500 like every tempo.
  void tapTempo();
  /// One BPM value per interval between the kept taps.
  std::vector<double> tapTempoBPMs() const { return tapTempo_.bpms(); }
  /// The tempo the taps give (before the 1..500 limit); none before the second tap of a series.
  std::optional<std::int64_t> tapTempoValue() const;

  // --- Tempo field -------------------------------------------------------------------------

  const std::optional<Focus>& focus() const { return focus_.get(); }
  /// Publishes `focus`, then applies the focus rule against the old value: gaining the focus
  /// empties the text; losing it commits the typed number limited to 1..500, or restores the
  /// tempo's text when the text is empty or no number. Same as before: nothing more.
  void setFocus(std::optional<Focus> focus);
  Publisher<std::optional<Focus>> focusPublisher() const { return focus_.publisher(); }

  const std::string& tempoTextFieldText() const { return tempoTextFieldText_.get(); }
  /// What the user typed (the field's text binding). Publishes it; committed on losing focus.
  void setTempoTextFieldText(std::string text);
  Publisher<std::string> tempoTextFieldTextPublisher() const {
    return tempoTextFieldText_.publisher();
  }
  TempoTextField tempoTextField() const;

  // --- Visual bell -------------------------------------------------------------------------

  bool isVisualBellOn() const { return isVisualBellOn_.get(); }
  Publisher<bool> isVisualBellOnPublisher() const { return isVisualBellOn_.publisher(); }

  // --- Button models (made afresh on every read) -------------------------------------------

  /// "down button", arrowDown, selectPreviousBookmark; none unless showsBookmarkButtons().
  std::optional<ButtonModel> previousBookmarkButton();
  /// "minus button", minus, decrement / decrementLongPress with clampToMinimumTempo.
  ButtonModel minusButton();
  /// "play pause button", playPause, togglePlaying; round and large on a practice screen,
  /// a small rounded square in the compact row.
  PlayPauseButtonModel playPauseButton();
  /// "plus button", plus, increment / incrementLongPress with clampToMaximumTempo.
  ButtonModel plusButton();
  /// "up button", arrowUp, selectNextBookmark; none unless showsBookmarkButtons().
  std::optional<ButtonModel> nextBookmarkButton();
  /// Present for the compact model, and for a full-size one whose settings enable tap tempo.
  std::optional<TapTempoTool> tapTempoTool();

 private:
  class ClickListener;

  MetronomeViewModel(Display display, std::optional<ExerciseSettings> settings,
                     std::shared_ptr<Metronome> metronome);

  bool snapsToStandardTempi() const;
  ButtonSize stepButtonSize() const;
  /// The click report, on the main queue. `generation` is the start/stop count when the click
  /// was reported; a report from before this model's last start or stop is stale.
  void metronomeTicking(std::uint64_t generation);
  void switchBellOff();
  /// Wraps `action` so that it runs on this model only while the model is alive.
  std::function<void()> weakly(void (MetronomeViewModel::*action)());
  std::function<void()> weakly(void (MetronomeViewModel::*step)(TempoLimit), TempoLimit limit);

  const Display display_;
  const std::shared_ptr<Metronome> metronome_;
  const std::shared_ptr<ClickListener> listener_;

  Published<bool> isVisualBellOn_{this, false};
  Published<std::optional<Focus>> focus_{this, std::nullopt};
  Published<std::int64_t> tempo_{this, kDefaultTempo};
  Published<Rhythm> rhythmSelection_{this, Rhythm::zeroFour};
  Published<std::optional<ExerciseSettings>> exerciseSettings_{this, std::nullopt};
  TapTempo tapTempo_;
  Published<std::string> tempoTextFieldText_{this, std::string()};
};

}  // namespace tarn
