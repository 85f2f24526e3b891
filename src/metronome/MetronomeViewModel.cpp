/*
 * Connects the practice screen's controls and published values to the shared metronome. Tempo
 * changes from buttons, bookmarks, taps and the text field all end in setTempo, which limits the
 * value and updates model, metronome and text together. Clicks travel the other way: the listener
 * receives them on the global queue, tags them with a generation number and posts them to the main
 * queue, where the model flips the visual bell or discards a stale report. The model must be
 * attached before clicks reach it, and its button actions hold it weakly.
 */
#include "metronome/MetronomeViewModel.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "metronome/MetronomeDelegate.h"
#include "metronome/StandardTempi.h"
#include "metronome/TempoText.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SaturatingArithmetic.h"

namespace tarn {
namespace {

// Passes when no main queue is installed, so the model can also be used without one. The check
// vanishes in builds that define NDEBUG.
void assertMainQueue() {
  assert((!MainQueue::isInstalled() || mainQueue().isCurrent()) &&
         "MetronomeViewModel is used on the main queue only");
}

std::int64_t limitedTempo(std::int64_t tempo) {
  return std::clamp(tempo, MetronomeViewModel::kMinimumTempo, MetronomeViewModel::kMaximumTempo);
}

}  // namespace

/// The metronome's delegate on behalf of one model. Global queue: it only posts the report to
/// the main queue, holding the model weakly, so a pending report never keeps the model alive.
class MetronomeViewModel::ClickListener final : public MetronomeDelegate {
 public:
  /// Written once by make(), before the listener is ever registered with the metronome.
  void bind(std::weak_ptr<MetronomeViewModel> model) { model_ = std::move(model); }

  void metronomeTicking(Metronome& /*metronome*/, MetronomeBeat beat) override {
    // The generation is read now, not when the posted job runs; the difference between the two
    // moments is what reveals a stop or start in between.
    const std::uint64_t generation = generation_.load(std::memory_order_acquire);
    mainQueue().async([model = model_, beat, generation] {
      // Printed also when the model is gone: the report did arrive.
      log::console("metronomeTicking: beat = " + beat.description());
      if (auto self = model.lock()) self->metronomeTicking(generation);
    });
  }

  std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }
  /// Called before every start and stop: reports taken before it are stale from then on.
  void beginGeneration() { generation_.fetch_add(1, std::memory_order_acq_rel); }

 private:
  std::weak_ptr<MetronomeViewModel> model_;
  // Atomic because the main queue advances it while the global queue reads it.
  std::atomic<std::uint64_t> generation_{0};
};

std::shared_ptr<MetronomeViewModel> MetronomeViewModel::make(
    Display display, std::optional<ExerciseSettings> settings,
    std::shared_ptr<Metronome> metronome) {
  std::shared_ptr<MetronomeViewModel> model(
      new MetronomeViewModel(display, std::move(settings), std::move(metronome)));
  // The listener needs a weak pointer to the model, which exists only once a shared_ptr owns it,
  // so this cannot happen in the constructor.
  model->listener_->bind(model);
  return model;
}

MetronomeViewModel::MetronomeViewModel(Display display, std::optional<ExerciseSettings> settings,
                                       std::shared_ptr<Metronome> metronome)
    : display_(display),
      metronome_(std::move(metronome)),
      listener_(std::make_shared<ClickListener>()) {
  assert(metronome_ && "a metronome view model drives the shared metronome");
  assertMainQueue();
  log::console("MetronomeViewModel.init");
  // A stored tempo outside 1..500 (an old or hand-edited record) starts at the nearest limit,
  // so the tempo shown is the tempo the metronome will play.
  const std::int64_t initialTempo = settings ? limitedTempo(settings->tempo) : kDefaultTempo;
  // This moves the settings away, so initialTempo has to be taken from them beforehand.
  exerciseSettings_.setWithoutPublishing(std::move(settings));
  tempo_.setWithoutPublishing(initialTempo);
  tempoTextFieldText_.setWithoutPublishing(tarn::tempoText(initialTempo));
  // The metronome is shared, so creating a model resets its rhythm and click count at once, even
  // during playback. Its tempo and delegate stay as they are until setTempo or attachToMetronome
  // is called.
  metronome_->setRhythmSelection(Rhythm::zeroFour);
}

MetronomeViewModel::~MetronomeViewModel() { log::console("MetronomeViewModel.deinit"); }

// --- Tempo ---------------------------------------------------------------------------------

void MetronomeViewModel::setTempo(std::int64_t tempo) {
  assertMainQueue();
  // One limited value feeds all three places, so they cannot disagree: a request for 700 stores
  // 500, plays 500 and shows the text for 500.
  const std::int64_t limited = limitedTempo(tempo);
  tempo_ = limited;
  metronome_->setTempo(static_cast<double>(limited));
  tempoTextFieldText_ = tarn::tempoText(limited);
}

std::string MetronomeViewModel::tempoText() const { return tarn::tempoText(tempo()); }

// Limits one side only, which is enough for a downward step; setTempo applies both limits
// afterwards.
std::int64_t MetronomeViewModel::clampToMinimumTempo(std::int64_t value) {
  return std::max(value, kMinimumTempo);
}

std::int64_t MetronomeViewModel::clampToMaximumTempo(std::int64_t value) {
  return std::min(value, kMaximumTempo);
}

bool MetronomeViewModel::snapsToStandardTempi() const {
  return exerciseSettings() && exerciseSettings()->snapToStandardTempi;
}

namespace {

std::int64_t applied(MetronomeViewModel::TempoLimit limit, std::int64_t tempo) {
  // With assertions compiled out, a null limit leaves the step unclamped here, and setTempo still
  // keeps it within 1 to 500.
  assert(limit != nullptr && "a tempo step needs a limit");
  return limit != nullptr ? limit(tempo) : tempo;
}

}  // namespace

void MetronomeViewModel::decrement(TempoLimit limit) {
  const std::int64_t current = tempo();
  // When snapping, the limit is not consulted. Otherwise a step down from 1 gives 0, which
  // clampToMinimumTempo returns to 1.
  setTempo(snapsToStandardTempi() ? StandardTempi::previous(current)
                                  : applied(limit, saturatingSubtract(current, 1)));
}

void MetronomeViewModel::increment(TempoLimit limit) {
  const std::int64_t current = tempo();
  setTempo(snapsToStandardTempi() ? StandardTempi::next(current)
                                  : applied(limit, saturatingAdd(current, 1)));
}

void MetronomeViewModel::decrementLongPress(TempoLimit limit) {
  const std::int64_t current = tempo();
  if (!snapsToStandardTempi()) {
    // From 8 the step gives -2, which the minus button's limit raises to 1.
    setTempo(applied(limit, saturatingSubtract(current, 10)));
    return;
  }
  // Below 30 the nearest standard tempo to half the tempo is 30, a rise: stay instead.
  setTempo(std::min(StandardTempi::nearest(current / 2), current));
}

void MetronomeViewModel::incrementLongPress(TempoLimit limit) {
  const std::int64_t current = tempo();
  if (!snapsToStandardTempi()) {
    // From 495 the step gives 505, which the plus button's limit lowers to 500.
    setTempo(applied(limit, saturatingAdd(current, 10)));
    return;
  }
  // Above 252 the nearest standard tempo to twice the tempo is 252, a fall: stay instead.
  setTempo(std::max(StandardTempi::nearest(saturatingMultiply(current, 2)), current));
}

// --- Bookmarks -----------------------------------------------------------------------------

bool MetronomeViewModel::showsBookmarkButtons() const {
  const auto& settings = exerciseSettings();
  // A single bookmark leaves nothing to step between, so at least two are needed.
  return settings && settings->bookmarksEnabled && settings->bookmarks.size() > 1;
}

std::optional<std::int64_t> MetronomeViewModel::previousBookmark(
    const std::vector<std::int64_t>& bookmarks) const {
  const std::int64_t current = tempo();
  // Searches from the back for the first smaller value, which is the closest one below if the list
  // ascends: with 60, 90, 120 and a tempo of 100, it skips 120 and returns 90. A bookmark equal to
  // the tempo is passed over.
  for (auto it = bookmarks.rbegin(); it != bookmarks.rend(); ++it) {
    if (*it < current) return *it;
  }
  return std::nullopt;
}

void MetronomeViewModel::selectPreviousBookmark() {
  std::optional<std::int64_t> bookmark;
  if (const auto& settings = exerciseSettings()) bookmark = previousBookmark(settings->bookmarks);
  // Without a lower bookmark the current tempo is set again, which keeps the tempo but still
  // rewrites the text field.
  setTempo(bookmark.value_or(tempo()));
}

void MetronomeViewModel::selectNextBookmark() {
  const std::int64_t current = tempo();
  std::optional<std::int64_t> bookmark;
  if (const auto& settings = exerciseSettings()) {
    const auto& bookmarks = settings->bookmarks;
    // The comparison is strict, so standing on bookmark 90 in 60, 90, 120 moves on to 120. Like
    // the backward search, it relies on ascending order to find the closest.
    const auto above = std::find_if(bookmarks.begin(), bookmarks.end(),
                                    [current](std::int64_t b) { return b > current; });
    if (above != bookmarks.end()) bookmark = *above;
  }
  setTempo(bookmark.value_or(current));
}

// --- Rhythm, settings, playing -------------------------------------------------------------

void MetronomeViewModel::setRhythmSelection(Rhythm rhythm) {
  assertMainQueue();
  rhythmSelection_ = rhythm;
  metronome_->setRhythmSelection(rhythm);
}

void MetronomeViewModel::setExerciseSettings(std::optional<ExerciseSettings> settings) {
  assertMainQueue();
  exerciseSettings_ = std::move(settings);
}

void MetronomeViewModel::attachToMetronome() {
  assertMainQueue();
  // Another model may have changed the shared metronome's tempo, so this model's own is pushed
  // again. If the whole number is unchanged, the metronome skips it and the click count carries
  // on.
  setTempo(tempo());
  metronome_->setDelegate(listener_);
  // The metronome may have been stopped by another model while this one was not attached.
  if (!metronome_->isPlaying()) switchBellOff();
}

bool MetronomeViewModel::isAttachedToMetronome() const {
  // Compares identity: true only while this model's own listener is the registered one.
  return metronome_->delegate() == listener_;
}

bool MetronomeViewModel::isPlaying() const { return metronome_->isPlaying(); }

void MetronomeViewModel::setIsPlaying(bool playing) {
  assertMainQueue();
  // Stopping always opens a new generation, but a request to play while already playing does
  // nothing, so reports on their way stay valid.
  if (!playing) {
    listener_->beginGeneration();
    metronome_->stop();
  } else if (!metronome_->isPlaying()) {
    listener_->beginGeneration();
    metronome_->start();
  }
  // Stopped, or the engine did not start: no click will come to switch the bell off.
  if (!metronome_->isPlaying()) isVisualBellOn_ = false;
}

// Asks the metronome rather than a stored flag, so it also stops a run that another model started.
void MetronomeViewModel::togglePlaying() { setIsPlaying(!metronome_->isPlaying()); }

// --- Tap tempo -----------------------------------------------------------------------------

void MetronomeViewModel::tapTempo() {
  assertMainQueue();
  // Only a tap that continues a series can change the tempo; any other outcome ends here. The time
  // comes from the main queue's clock, so it follows the same clock as the queue's jobs.
  if (tapTempo_.tap(mainQueue().clock().monotonicSeconds()) != TapTempo::Tap::Continued) return;
  if (const auto value = tapTempoValue()) setTempo(*value);
}

std::optional<std::int64_t> MetronomeViewModel::tapTempoValue() const {
  const std::optional<double> average = tapTempo_.averageBPM();
  if (!average) return std::nullopt;
  // Snapping uses the unrounded average, so rounding first cannot tip the choice to a neighbouring
  // standard tempo.
  if (snapsToStandardTempi()) return StandardTempi::nearest(*average);
  return TapTempo::wholeTempo(*average);
}

// --- Tempo field ---------------------------------------------------------------------------

void MetronomeViewModel::setFocus(std::optional<Focus> focus) {
  assertMainQueue();
  const std::optional<Focus> old = focus_.get();
  focus_ = focus;
  // Setting the same focus again must not clear what the user has typed so far.
  if (old == focus) return;
  if (focus) {
    tempoTextFieldText_ = std::string();  // the user types a fresh number
    return;
  }
  // On leaving the field, text that parses becomes the tempo; anything else is replaced by the
  // text of the unchanged tempo.
  if (const auto typed = parseTempoText(tempoTextFieldText())) {
    setTempo(*typed);  // limited to 1..500; rewrites the text
  } else {
    tempoTextFieldText_ = tempoText();
  }
}

void MetronomeViewModel::setTempoTextFieldText(std::string text) {
  assertMainQueue();
  // Stores the text alone; the tempo follows when the field loses focus, so half-typed numbers are
  // never played.
  tempoTextFieldText_ = std::move(text);
}

MetronomeViewModel::TempoTextField MetronomeViewModel::tempoTextField() const {
  TempoTextField field;
  field.currentTempo = tempo();
  field.textFieldText = tempoTextFieldText();
  return field;
}

// --- Visual bell ---------------------------------------------------------------------------

void MetronomeViewModel::metronomeTicking(std::uint64_t generation) {
  assertMainQueue();
  // Both tests are needed: the generation catches a report from before a quick stop and start,
  // when the metronome is playing again, and isPlaying catches one tagged between beginGeneration
  // and the stop itself.
  if (generation != listener_->generation() || !metronome_->isPlaying()) {
    switchBellOff();  // a click of a run that has been stopped since
    return;
  }
  // Each valid click flips the bell, so it is on for one click and off for the next.
  isVisualBellOn_ = !isVisualBellOn();
}

void MetronomeViewModel::switchBellOff() {
  // Assigns only when there is a change, so a run of stale reports does not set the value again
  // and again.
  if (isVisualBellOn()) isVisualBellOn_ = false;
}

// --- Button models -------------------------------------------------------------------------

std::function<void()> MetronomeViewModel::weakly(void (MetronomeViewModel::*action)()) {
  // Locking gives the action a strong reference for the length of the call, so the model cannot be
  // destroyed halfway through it.
  return [weak = weak_from_this(), action] {
    if (auto self = weak.lock()) ((*self).*action)();
  };
}

std::function<void()> MetronomeViewModel::weakly(void (MetronomeViewModel::*step)(TempoLimit),
                                                 TempoLimit limit) {
  return [weak = weak_from_this(), step, limit] {
    if (auto self = weak.lock()) ((*self).*step)(limit);
  };
}

ButtonSize MetronomeViewModel::stepButtonSize() const {
  return compactDisplay() ? ButtonSize::small : ButtonSize::regular;
}

std::optional<MetronomeViewModel::ButtonModel> MetronomeViewModel::previousBookmarkButton() {
  if (!showsBookmarkButtons()) return std::nullopt;
  return ButtonModel{"down button", MetronomeIcon::arrowDown, stepButtonSize(),
                     weakly(&MetronomeViewModel::selectPreviousBookmark), {}};
}

MetronomeViewModel::ButtonModel MetronomeViewModel::minusButton() {
  return ButtonModel{"minus button", MetronomeIcon::minus, stepButtonSize(),
                     weakly(&MetronomeViewModel::decrement, &clampToMinimumTempo),
                     weakly(&MetronomeViewModel::decrementLongPress, &clampToMinimumTempo)};
}

PlayPauseButtonModel MetronomeViewModel::playPauseButton() {
  // The bell state is a snapshot taken at this read; a later click shows up only in a newly
  // requested model.
  return PlayPauseButtonModel{"play pause button",
                              MetronomeIcon::playPause,
                              !compactDisplay(),
                              compactDisplay() ? ButtonSize::small : ButtonSize::large,
                              isVisualBellOn(),
                              weakly(&MetronomeViewModel::togglePlaying)};
}

MetronomeViewModel::ButtonModel MetronomeViewModel::plusButton() {
  return ButtonModel{"plus button", MetronomeIcon::plus, stepButtonSize(),
                     weakly(&MetronomeViewModel::increment, &clampToMaximumTempo),
                     weakly(&MetronomeViewModel::incrementLongPress, &clampToMaximumTempo)};
}

std::optional<MetronomeViewModel::ButtonModel> MetronomeViewModel::nextBookmarkButton() {
  if (!showsBookmarkButtons()) return std::nullopt;
  return ButtonModel{"up button", MetronomeIcon::arrowUp, stepButtonSize(),
                     weakly(&MetronomeViewModel::selectNextBookmark), {}};
}

std::optional<MetronomeViewModel::TapTempoTool> MetronomeViewModel::tapTempoTool() {
  const auto& settings = exerciseSettings();
  // A compact display gets the tool even without settings; otherwise settings must exist and
  // enable it.
  if (!compactDisplay() && !(settings && settings->tapTempoEnabled)) return std::nullopt;
  return TapTempoTool{compactDisplay(), weakly(&MetronomeViewModel::tapTempo)};
}

}  // namespace tarn
