#include "metronome/Metronome.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>

#include "metronome/Fatal.h"
#include "metronome/TriangleWaveSounds.h"
#include "platform/audio/AudioSession.h"
#include "platform/audio/AudioTime.h"
#include "platform/audio/RealTimePriority.h"
#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

/// A double as decimal text in its shortest form with at least one fractional digit ("120.0").
std::string bpmText(double bpm) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, bpm);
  std::string value(text, result.ptr);
  if (value.find_first_of(".en") == std::string::npos) value += ".0";
  return value;
}

double limitedTempo(double bpm) {
  if (std::isnan(bpm)) return Metronome::kMinimumTempo;
  return std::max(std::min(bpm, Metronome::kMaximumTempo), Metronome::kMinimumTempo);
}

}  // namespace

std::shared_ptr<Metronome> Metronome::make(Options options) {
  std::shared_ptr<Metronome> metronome(new Metronome(options));
  metronome->init();
  return metronome;
}

Metronome::Metronome(Options options) : options_(options) {}

void Metronome::init() {
  auto format = audio::AudioFormat::standard(kSampleRate, kChannels);
  if (!format) fatalError("No format");
  soundBufferHigh_ = TriangleWaveSounds::makeBuffer(*format, TriangleWaveSounds::kAccentFrequency);
  soundBufferLow_ = TriangleWaveSounds::makeBuffer(*format, TriangleWaveSounds::kNormalFrequency);

  audio::AudioEngine::Options engineOptions;
  engineOptions.output = options_.output;
  engineOptions.clock = options_.clock;
  engineOptions.sampleRate = kSampleRate;
  engineOptions.channels = kChannels;
  engine_ = std::make_unique<audio::AudioEngine>(engineOptions);
  player_ = std::make_shared<audio::PlayerNode>();
  if (auto attached = engine_->attach(player_); !attached) {
    log::console("Metronome: " + attached.error().message);
  }
  if (auto connected = engine_->connect(*player_, engine_->outputNode(), *format); !connected) {
    log::console("Metronome: " + connected.error().message);
  }

  auto& session = audio::AudioSession::shared();
  if (auto category = session.setCategory(audio::AudioSession::Category::Playback,
                                          audio::AudioSession::Mode::Default,
                                          audio::AudioSession::Options::MixWithOthers);
      !category) {
    log::console("ERROR");
  } else if (auto active = session.setActive(true); !active) {
    log::console("ERROR");
  }
  setTempo(120.0);
}

Metronome::~Metronome() {
  stop();
  engine_->detach(*player_);
}

void Metronome::setRhythmSelection(Rhythm rhythm) {
  callbacksSyncQueue_.sync([&] {
    rhythm_.store(rhythm, std::memory_order_release);
    beatNumber_ = 0;
    // A new rhythm changes how many clicks fit into the look-ahead: keeping the old count would
    // starve the queue at fast subdivisions or keep seconds of stale clicks queued.
    beatsToScheduleAhead_ = lookAhead(tempoBPM(), rhythm);
  });
}

std::shared_ptr<MetronomeDelegate> Metronome::delegate() const {
  std::shared_ptr<MetronomeDelegate> current;
  callbacksSyncQueue_.sync([&] { current = delegate_.lock(); });
  return current;
}

void Metronome::setDelegate(std::weak_ptr<MetronomeDelegate> delegate) {
  callbacksSyncQueue_.sync([&] { delegate_ = std::move(delegate); });
}

double Metronome::framesPerClick(double bpm, Rhythm rhythm) {
  double clicksPerMinute = bpm * rhythm.clickFactor();
  // Guards the division: a tempo never set (0) or not finite counts as the slowest tempo.
  if (!std::isfinite(clicksPerMinute) || clicksPerMinute <= 0.0) {
    clicksPerMinute = kMinimumTempo * rhythm.clickFactor();
  }
  return kSampleRate * (60.0 / clicksPerMinute);
}

std::int64_t Metronome::lookAhead(double bpm, Rhythm rhythm) {
  const double secondsPerClick = framesPerClick(bpm, rhythm) / kSampleRate;
  const double fitting = std::floor(kLookAheadSeconds / secondsPerClick);
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(fitting));
}

void Metronome::setTempo(double bpm) {
  callbacksSyncQueue_.sync([&] {
    const double tempo = limitedTempo(bpm);
    if (static_cast<std::int64_t>(tempo) == static_cast<std::int64_t>(tempoBPM())) {
      log::console("Metronome: Skipping unnecessary side-effect, oldTempo and newTempo are the same (" +
                   bpmText(bpm) + ").");
      return;
    }
    tempoBPM_.store(tempo, std::memory_order_release);
    beatNumber_ = 0;
    beatsToScheduleAhead_ = lookAhead(tempo, rhythmSelection());
  });
}

namespace {

/// Reports are due at the moment a click is heard, and on a busy machine a thread of normal
/// priority wakes tens of milliseconds late. The real global queue's thread, which carries the
/// click reports, asks once for the lowest real-time priority, where the system grants it (its
/// jobs are short: a report only posts to the main queue). Never the virtual queue of tests.
void raiseReportThreadPriority() {
  if (VirtualMainLoop::installed()) return;
  static std::once_flag once;
  std::call_once(once, [] {
    globalQueue().async([] { (void)audio::makeThreadRealTime(static_cast<pid_t>(gettid()), 1); });
  });
}

}  // namespace

void Metronome::start() {
  std::lock_guard control(controlMutex_);
  if (isPlaying()) return;
  if (auto started = engine_->start(); !started) {
    log::console(started.error().message);
    return;
  }
  if (options_.clock == &Clock::system() && engine_->deviceName() != "offline") {
    raiseReportThreadPriority();
  }
  callbacksSyncQueue_.sync([&] {
    isPlaying_.store(true, std::memory_order_release);
    run_.fetch_add(1, std::memory_order_acq_rel);
    beatNumber_ = 0;
    nextBeatSampleTime_ = 0.0;
    // Clicks of the previous run are never counted against this one.
    beatsScheduled_ = 0;
    scheduleBeats();
  });
}

void Metronome::stop() {
  std::lock_guard control(controlMutex_);
  callbacksSyncQueue_.sync([&] {
    isPlaying_.store(false, std::memory_order_release);
    run_.fetch_add(1, std::memory_order_acq_rel);
    beatNumber_ = 0;
  });
  // Outside the queue: the discarded clicks' completions enter it.
  player_->stop();
  player_->reset();
  engine_->stop();
  callbacksSyncQueue_.sync([&] { playerStarted_ = false; });
}

std::int64_t Metronome::beatsToScheduleAhead() {
  std::int64_t value = 0;
  callbacksSyncQueue_.sync([&] { value = beatsToScheduleAhead_; });
  return value;
}

std::int64_t Metronome::beatsScheduled() {
  std::int64_t value = 0;
  callbacksSyncQueue_.sync([&] { value = beatsScheduled_; });
  return value;
}

std::int64_t Metronome::droppedClicks() {
  std::int64_t value = 0;
  callbacksSyncQueue_.sync([&] { value = droppedClicks_; });
  return value;
}

void Metronome::scheduleBeats() {
  assert(callbacksSyncQueue_.isCurrent() && "clicks are scheduled on the Metronome queue only");
  if (!isPlaying()) return;
  const std::uint64_t run = run_.load(std::memory_order_acquire);
  const std::weak_ptr<Metronome> weak = weak_from_this();
  while (beatsScheduled_ < beatsToScheduleAhead_) {
    const auto time = audio::AudioTime::atSample(static_cast<std::int64_t>(nextBeatSampleTime_),
                                                 kSampleRate);
    const Rhythm rhythm = rhythmSelection();
    const Rhythm::Click click = rhythm.click(beatNumber_);
    std::optional<audio::AudioTime> nodeTime;
    if (playerStarted_) nodeTime = player_->nodeTimeForPlayerTime(time);
    if (nodeTime && nodeTime->sampleTime() < engine_->renderedFrames()) {
      // The output moved on without us (an underrun): this click's place has passed. It is
      // dropped, and the next ones keep their places on the grid.
      ++droppedClicks_;
      ++beatNumber_;
      nextBeatSampleTime_ += framesPerClick(tempoBPM(), rhythm);
      continue;
    }
    const auto& buffer = click.sound == Rhythm::Sound::High ? soundBufferHigh_ : soundBufferLow_;
    auto scheduled = player_->scheduleBuffer(buffer, time, [weak, run] {
      if (auto self = weak.lock()) self->bufferDidFinish(run);
    });
    if (!scheduled) {
      log::console("Metronome: " + scheduled.error().message);
      return;
    }
    if (!playerStarted_) {
      // Click 0 is scheduled at sample 0 before the player plays, so it sounds at once.
      player_->play();
      playerStarted_ = true;
      nodeTime = player_->nodeTimeForPlayerTime(time);
    }
    if (auto delegate = delegate_.lock()) {
      // A player that is not rendering gives no node time: that click goes unreported.
      if (nodeTime && nodeTime->hostTime()) {
        const std::int64_t due =
            *nodeTime->hostTime() +
            audio::AudioTime::hostTimeForSeconds(engine_->outputNode().presentationLatency());
        globalQueue().asyncAt(audio::AudioTime::secondsForHostTime(due),
                              [weak, delegate, beat = click.beat, run, sample = nodeTime->sampleTime()] {
                                if (auto self = weak.lock()) self->notifyDelegate(run, *delegate, beat, sample);
                              });
      }
    }
    ++beatsScheduled_;
    ++beatNumber_;
    // The interval after a click follows the tempo and rhythm current when it was scheduled.
    nextBeatSampleTime_ += framesPerClick(tempoBPM(), rhythm);
  }
}

void Metronome::bufferDidFinish(std::uint64_t run) {
  callbacksSyncQueue_.sync([&] {
    if (run != run_.load(std::memory_order_acquire)) return;  // a click of an earlier run
    --beatsScheduled_;
    scheduleBeats();
  });
}

void Metronome::notifyDelegate(std::uint64_t run, MetronomeDelegate& delegate, MetronomeBeat beat,
                               std::int64_t engineSample) {
  if (!isPlaying() || run != run_.load(std::memory_order_acquire)) return;
  // A click whose start fell into an underrun's skipped frames never sounded: no flash for it.
  if (engine_->wasSkipped(engineSample)) return;
  delegate.metronomeTicking(*this, beat);
}

}  // namespace tarn
