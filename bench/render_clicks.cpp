// render_clicks: renders the metronome through the offline device into a 16-bit WAV file, or
// plays it through the machine's output (or the null device) for a while:
//
//   render_clicks --tempo BPM --rhythm NAME --seconds S --out FILE
//   render_clicks --tempo BPM --rhythm NAME --seconds S --device [pulse|portaudio|null]
//
// --device alone plays as tarn does (the sound server, else ALSA through PortAudio, else the
// null device); naming one plays through that one only.
// Rhythm names are the Rhythm case names (zeroFour, sixteenths, threeFour, ...). An unknown
// name, a bad number or a missing option is an error on standard error with exit status 2.
// Figures go to standard output: offline, the rendering speed; on a device, the device and the
// timing of the click reports against the clicks' exact times, the buffer and the latency it got.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "metronome/Metronome.h"
#include "metronome/Rhythm.h"
#include "platform/audio/WavFile.h"
#include "platform/foundation/Clock.h"

namespace {

using tarn::Metronome;
using tarn::Rhythm;

// Turns the command line into one checked set of arguments, then takes one of two paths with it.
// The offline path pulls audio from the device in a loop as fast as the processor allows, writing
// each block to the file and timing only the rendering. The device path starts playback, sleeps
// for the requested time while a delegate measures the reports, and prints its figures after
// stopping. Parsing guarantees that exactly one of the output file and the device is set, and both
// paths rely on that when they dereference theirs. Bad arguments end the process during parsing;
// failures later on return 1.
struct Arguments {
  double tempo = 120.0;
  Rhythm rhythm = Rhythm::zeroFour;
  double seconds = 10.0;
  std::optional<std::string> out;
  std::optional<tarn::audio::OutputChoice> device;
};

// Never returns, so callers may use a value straight after their check, as parse does with the
// rhythm it looked up.
[[noreturn]] void usageError(const std::string& message) {
  std::fprintf(stderr, "render_clicks: %s\n", message.c_str());
  std::fprintf(stderr,
               "usage: render_clicks --tempo BPM --rhythm NAME --seconds S (--out FILE | --device "
               "[pulse|portaudio|null])\n");
  std::exit(2);
}

// Accepts the text only if from_chars consumes all of it: "120" passes, while "120bpm" stops at
// the b and is refused, as are an empty text and a leading space. "inf" parses but fails the
// finite test. Both ends of the range are allowed.
double number(const std::string& option, const std::string& text, double low, double high) {
  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      !std::isfinite(value)) {
    usageError("bad number for " + option + ": '" + text + "'");
  }
  if (value < low || value > high) {
    char range[64];
    std::snprintf(range, sizeof range, " is out of range %g to %g", low, high);
    usageError(option + " " + text + range);
  }
  return value;
}

Arguments parse(int argc, char** argv) {
  Arguments arguments;
  // Tracked apart from the values, because the defaults in Arguments would otherwise hide a
  // missing option.
  bool hasTempo = false, hasRhythm = false, hasSeconds = false;
  for (int index = 1; index < argc; ++index) {
    const std::string option = argv[index];
    // Advances the loop's own index, captured by reference, so the loop's increment then lands on
    // the next option and not on this value.
    auto value = [&]() -> std::string {
      if (index + 1 >= argc) usageError("missing value after " + option);
      return argv[++index];
    };
    if (option == "--tempo") {
      arguments.tempo = number(option, value(), 1, 500);
      hasTempo = true;
    } else if (option == "--rhythm") {
      const std::string name = value();
      auto rhythm = Rhythm::named(name);
      if (!rhythm) {
        std::string names;
        for (Rhythm each : Rhythm::allCases()) {
          names += ' ';
          names += each.caseName();
        }
        usageError("unknown rhythm '" + name + "'; the rhythms are" + names);
      }
      arguments.rhythm = *rhythm;
      hasRhythm = true;
    } else if (option == "--seconds") {
      arguments.seconds = number(option, value(), 0.001, 24 * 3600);
      hasSeconds = true;
    } else if (option == "--out") {
      arguments.out = value();
    } else if (option == "--device") {
      // The word after this option is optional, so it is peeked at first. With "--device null" it
      // is consumed; with "--device --tempo 90" the choice stays System and --tempo is parsed as
      // the next option.
      arguments.device = tarn::audio::OutputChoice::System;
      const std::string next = index + 1 < argc ? argv[index + 1] : "";
      if (next == "null") arguments.device = tarn::audio::OutputChoice::Null;
      if (next == "pulse") arguments.device = tarn::audio::OutputChoice::PulseAudio;
      if (next == "portaudio") arguments.device = tarn::audio::OutputChoice::PortAudio;
      // A choice other than System means the next word was recognised, and only then is it
      // skipped. Any other word is left for the loop, which rejects it unless it is an option.
      if (arguments.device != tarn::audio::OutputChoice::System) ++index;
    } else {
      usageError("unknown option '" + option + "'");
    }
  }
  if (!hasTempo || !hasRhythm || !hasSeconds) usageError("--tempo, --rhythm and --seconds are needed");
  // Equal flags mean both were given or neither was.
  if (arguments.out.has_value() == arguments.device.has_value()) {
    usageError("give either --out FILE or --device");
  }
  return arguments;
}

// Processor time used by all threads of the process together, so only the difference between two
// readings is of use. 2 s and 500,000,000 ns give 2.5.
double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

int renderToFile(const Arguments& arguments) {
  auto metronome = Metronome::make({tarn::audio::OutputChoice::Offline, &tarn::Clock::system()});
  metronome->setRhythmSelection(arguments.rhythm);
  metronome->setTempo(arguments.tempo);
  auto& device = *metronome->engine().offlineDevice();
  auto file = tarn::audio::WavFile::create(*arguments.out,
                                           *tarn::audio::AudioFormat::standard(44100.0, 2));
  if (!file) {
    std::fprintf(stderr, "render_clicks: %s\n", file.error().message.c_str());
    return 1;
  }
  // A fractional frame is cut off.
  const auto total = static_cast<std::int64_t>(arguments.seconds * Metronome::kSampleRate);
  constexpr std::uint32_t kPeriod = 256;
  std::vector<float> left(kPeriod), right(kPeriod);
  float* channels[] = {left.data(), right.data()};
  // The same two buffers as channels, seen as const for the file writer: each pull overwrites what
  // the previous append has already taken.
  const float* written[] = {left.data(), right.data()};
  double renderCpu = 0.0;
  metronome->start();
  for (std::int64_t done = 0; done < total;) {
    // The last block is shortened to end exactly at the total: 1,000 frames go as 256, 256, 256
    // and 232.
    const auto frames = static_cast<std::uint32_t>(std::min<std::int64_t>(kPeriod, total - done));
    const double before = cpuSeconds();
    device.pull(channels, 2, frames);
    // Completions are delivered on this thread after each pull, and their cost counts as
    // rendering. The file write below stays outside the timed span.
    device.deliverCompletions();
    renderCpu += cpuSeconds() - before;
    if (auto appended = file.value().append(written, frames); !appended) {
      std::fprintf(stderr, "render_clicks: %s\n", appended.error().message.c_str());
      return 1;
    }
    done += frames;
  }
  metronome->stop();
  if (auto closed = file.value().close(); !closed) {
    std::fprintf(stderr, "render_clicks: %s\n", closed.error().message.c_str());
    return 1;
  }
  const double interval = Metronome::framesPerClick(arguments.tempo, arguments.rhythm);
  std::printf("rendered %.3f s (%lld frames) of %g BPM %s to %s\n", arguments.seconds,
              static_cast<long long>(total), arguments.tempo,
              std::string(arguments.rhythm.caseName()).c_str(), arguments.out->c_str());
  // Worked out from the grid, not counted in the audio. Clicks fall at frame 0 and then every
  // interval, so 50,000 frames at 22,050 apart hold 3 (0, 22,050 and 44,100), hence the rounding
  // up.
  std::printf("clicks: %lld, %.4f frames apart\n",
              static_cast<long long>(std::ceil(static_cast<double>(total) / interval)), interval);
  // A very short run may register no processor time, so the division is guarded.
  std::printf("render CPU: %.3f s, %.0f s of audio per CPU second\n", renderCpu,
              renderCpu > 0 ? arguments.seconds / renderCpu : 0.0);
  return 0;
}

/// Counts the reports and how far each came from the exact grid set by the first report.
class ReportTimer final : public tarn::MetronomeDelegate {
 public:
  explicit ReportTimer(double interval) : interval_(interval) {}
  // Takes the time before the lock, so waiting for the mutex does not count as lateness. The first
  // report sets the grid and has offset 0. With a 0.5 s interval and a first report at 10.0 s, the
  // fourth is due at 11.5 s, and arriving at 11.512 s gives +12 ms. The grid advances per report
  // received, so a report that never comes makes the later ones read one interval late.
  void metronomeTicking(Metronome&, tarn::MetronomeBeat) override {
    const double now = tarn::Clock::system().monotonicSeconds();
    std::lock_guard lock(mutex_);
    if (count_ == 0) first_ = now;
    const double offset = now - (first_ + static_cast<double>(count_) * interval_);
    latest_ = std::max(latest_, offset);
    earliest_ = std::min(earliest_, offset);
    ++count_;
  }
  void print() {
    std::lock_guard lock(mutex_);
    std::printf("reports: %lld; against the exact grid from the first: %+.2f ms to %+.2f ms\n",
                static_cast<long long>(count_), earliest_ * 1e3, latest_ * 1e3);
  }

 private:
  std::mutex mutex_;
  const double interval_;
  std::int64_t count_ = 0;
  // Both extremes start at 0, so the latest never goes below it and the earliest never above.
  double first_ = 0.0, latest_ = 0.0, earliest_ = 0.0;
};

int playOnDevice(const Arguments& arguments) {
  auto metronome = Metronome::make({*arguments.device, &tarn::Clock::system()});
  metronome->setRhythmSelection(arguments.rhythm);
  metronome->setTempo(arguments.tempo);
  // The interval is in seconds: frames per click divided by the sample rate. The pointer is kept
  // here because the figures are printed after the metronome stops.
  auto timer = std::make_shared<ReportTimer>(
      Metronome::framesPerClick(arguments.tempo, arguments.rhythm) / Metronome::kSampleRate);
  // Set before start, so that the first report, which fixes the grid, is not missed.
  metronome->setDelegate(timer);
  const double cpuBefore = cpuSeconds();
  const double wallBefore = tarn::Clock::system().monotonicSeconds();
  metronome->start();
  if (!metronome->isPlaying()) {
    std::fprintf(stderr, "render_clicks: the metronome did not start\n");
    return 1;
  }
  auto& engine = metronome->engine();
  std::printf("playing %g BPM %s for %.1f s\n", arguments.tempo,
              std::string(arguments.rhythm.caseName()).c_str(), arguments.seconds);
  // Reads the engine afresh at each call, so the two printed lines show whether buffer or latency
  // changed during playback.
  auto printDevice = [&](const char* when) {
    const std::uint32_t buffer = engine.deviceBufferFrames();
    std::printf("%s: backend '%s', buffer %u frames (%.1f ms), latency %.1f ms\n", when,
                engine.deviceName().c_str(), buffer, 1e3 * buffer / Metronome::kSampleRate,
                engine.outputNode().presentationLatency() * 1e3);
  };
  printDevice("at start");
  // Output to a pipe or file is buffered, so without this the lines above could stay unseen until
  // after the sleep.
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::duration<double>(arguments.seconds));
  // Called before stop, to describe the device while it is still playing.
  printDevice("at the end");
  metronome->stop();
  std::printf("underruns: %llu; clicks dropped after them: %lld\n",
              static_cast<unsigned long long>(engine.underruns()),
              static_cast<long long>(metronome->droppedClicks()));
  // Both spans begin before start and end after stop, so the share includes starting and stopping.
  // Work on several threads adds up and can pass 100%.
  const double cpu = cpuSeconds() - cpuBefore;
  const double wall = tarn::Clock::system().monotonicSeconds() - wallBefore;
  timer->print();
  std::printf("CPU while playing: %.2f%% of one core\n", 100.0 * cpu / wall);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = parse(argc, argv);
  return arguments.device ? playOnDevice(arguments) : renderToFile(arguments);
}
