// OutputDevicePulse: the desktop's sound server (PulseAudio, or PipeWire through its PulseAudio
// service) through libpulse, the server's own client library. One playback stream of 32-bit
// float samples at the engine's rate, with a buffer of its own size: 50 ms asked of the server
// at start, grown once to 200 ms after the first underrun (the server reports underruns; later
// ones are only counted). The metronome keeps a quarter second scheduled ahead anyway, so even
// the grown buffer delays no tempo change by more than that look-ahead already does.
//
// The render thread is libpulse's mainloop thread; it asks for real-time priority for itself
// (SCHED_FIFO where RLIMIT_RTPRIO or the process's rights allow, else through rtkit) and runs
// only the write request on the render path: it reads the server's last timing snapshot that
// libpulse keeps (no round trip to the server), renders through the engine's mixer in chunks and
// copies them into the server's shared memory, limited to -1..1. Between writes the same thread
// asks the server for a fresh snapshot every 100 ms.
//
// Timing: the host time handed to the mixer is the moment the chunk's first frame is heard
// minus the presentation latency the engine publishes, so that host time plus latency is when
// the server will play it: the snapshot's read index and sink latency, moved on at the nominal
// rate by the snapshot's age (PulseStreamPosition), against the write index now. libpulse's
// interpolated latency is not used: it stays tens of milliseconds off for seconds after a stall.
// The stream runs without prebuffering: after an underrun the server's read position keeps
// pace with the clock, and the device skips the engine's timeline and the stream's write index
// together, by the frames between the write index and where the server may have read (the
// indices themselves, not libpulse's latency, which stops at zero), so that the next write lands
// whole where it is played and later clicks keep their places on the grid.
//
// Control calls (start, stop) from one thread at a time. start fails with a sentence when no
// server answers within a few seconds or the stream will not open; nothing is spawned.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/OutputDevice.h"

namespace tarn::audio {

class OutputDevicePulse final : public OutputDevice {
 public:
  struct Options {
    /// The buffer asked of the server at start, and the one it grows to after an underrun.
    double bufferSeconds = 0.050;
    double grownBufferSeconds = 0.200;
    /// How long start waits for the server and for the stream's first write.
    double startTimeoutSeconds = 3.0;
  };

  OutputDevicePulse() : OutputDevicePulse(Options{}) {}
  explicit OutputDevicePulse(Options options);
  ~OutputDevicePulse() override;
  OutputDevicePulse(const OutputDevicePulse&) = delete;
  OutputDevicePulse& operator=(const OutputDevicePulse&) = delete;

  AudioResult<void> start(RenderSource& source, const DeviceConfig& config) override;
  void stop() override;
  double presentationLatency() const override;
  std::uint32_t bufferFrames() const override;
  bool isRealTime() const override { return true; }
  std::string name() const override;

  /// How the render thread's priority came out ("SCHED_FIFO 4", "SCHED_FIFO 4 through rtkit" or
  /// "normal: <reason>"); empty before the first start.
  std::string priority() const;

 private:
  struct Stream;
  Options options_;
  std::unique_ptr<Stream> stream_;
  std::string name_ = "PulseAudio";
  std::string priority_;
};

}  // namespace tarn::audio
