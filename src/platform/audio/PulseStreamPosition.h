// PulseStreamPosition: where a sound server's playback stream stands now, worked out from the
// server's last timing snapshot (its read index and the sink's latency when it was taken) and the
// stream's write index now, assuming the server has read on at the stream's nominal rate since.
// OutputDevicePulse times every write with it.
//
// Why not libpulse's own pa_stream_get_latency: its interpolation runs through a smoother that is
// fed a snapshot every 1.5 s at most, and after the server or the client was held up it stays tens
// of milliseconds off for seconds (measured: 28 ms, settling over 4 s); and it clamps a write index
// behind the read index to a latency of 0, so the frames an underrun cost come out as at most the
// sink's latency. This reading is exact at the snapshot, and its extrapolation errs only by the
// difference between the sink's clock and the nominal rate over the snapshot's age (a tenth of a
// second here).
//
// Pure arithmetic; any thread.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tarn::audio {

struct PulseStreamPosition {
  /// Seconds from now until the frame written next is heard; negative when that frame's time has
  /// already passed (the server read past the write index: an underrun).
  double latency = 0.0;
  /// Frames to move the write index on by so that what is written next lands where the server
  /// has not read yet, whatever it has read ahead for its sink (0 when it lands there already).
  /// After an underrun: the frames the server played as silence, and would drop from a write.
  double framesBehind = 0.0;
  /// Frames the server's read position is past the write index (negative while data is
  /// queued): positive only when it has played silence for want of data, an underrun.
  double framesReadPastWrite = 0.0;

  /// `snapshotAge`: seconds since the snapshot was taken; `readIndex` (bytes) and `sinkLatency`
  /// (seconds) as the snapshot had them; `sinkLatencyLimit`: the most the sink reads ahead of
  /// what is heard (its configured latency; 0 when unknown: the snapshot's figure counts);
  /// `writeIndex` (bytes): where the next write lands now.
  static PulseStreamPosition at(double snapshotAge, std::int64_t readIndex, double sinkLatency,
                                double sinkLatencyLimit, std::int64_t writeIndex, double sampleRate,
                                std::uint32_t frameBytes) {
    const double bytesPerSecond = sampleRate * frameBytes;
    // What is heard now, in bytes of the stream: the snapshot's read index less the sink's
    // latency then, moved on by the time since.
    const double heard = static_cast<double>(readIndex) + (snapshotAge - sinkLatency) * bytesPerSecond;
    const double write = static_cast<double>(writeIndex);
    const double readLimit = heard + std::max(sinkLatency, sinkLatencyLimit) * bytesPerSecond;
    PulseStreamPosition position;
    position.latency = (write - heard) / bytesPerSecond;
    position.framesBehind = std::max(0.0, readLimit - write) / frameBytes;
    position.framesReadPastWrite =
        (static_cast<double>(readIndex) + snapshotAge * bytesPerSecond - write) / frameBytes;
    return position;
  }
};

}  // namespace tarn::audio
