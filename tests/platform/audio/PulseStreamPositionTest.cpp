// Where a playback stream stands by the server's last snapshot: the latency of the next write,
// how far to move the write index after an underrun, and whether the server read past it.
#include "platform/audio/PulseStreamPosition.h"

#include <gtest/gtest.h>

namespace tarn::audio {
namespace {

TEST(PulseStreamPosition, WorksOutTheNextWriteFromTheSnapshotMovedOnByItsAge) {
  constexpr double kRate = 48000.0;
  constexpr std::uint32_t kFrameBytes = 8;  // two float channels
  const auto bytes = [](double frames) { return static_cast<std::int64_t>(frames * kFrameBytes); };
  struct Case {
    const char* name;
    double age;
    double readFrames, sinkLatency, sinkLimit, writeFrames;
    double latency, framesBehind, framesReadPastWrite;
  };
  const Case cases[] = {
      // 30 ms queued, the sink 10 ms behind its read position: heard in 40 ms.
      {"a fresh snapshot with data queued", 0.0, 48000, 0.010, 0.010, 49440, 0.040, 0, -1440},
      // 20 ms later the same queue is 20 ms shorter: the server read on at the nominal rate.
      {"an older snapshot", 0.020, 48000, 0.010, 0.010, 49440, 0.020, 0, -480},
      // The server read 100 ms past the write index: the next write is 90 ms late, and moving
      // the write index by those 100 ms puts it where the server reads.
      {"after an underrun", 0.0, 48000, 0.010, 0.010, 43200, -0.090, 4800, 4800},
      // A sink that may read 50 ms ahead (its configured latency) though it had read 10 ms: the
      // write index moves 40 ms further, past all it may have read.
      {"after an underrun on a sink allowed to read ahead", 0.0, 48000, 0.010, 0.050, 43200, -0.090, 6720, 4800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PulseStreamPosition position = PulseStreamPosition::at(
        c.age, bytes(c.readFrames), c.sinkLatency, c.sinkLimit, bytes(c.writeFrames), kRate, kFrameBytes);
    EXPECT_NEAR(position.latency, c.latency, 1e-9);
    EXPECT_NEAR(position.framesBehind, c.framesBehind, 1e-6);
    EXPECT_NEAR(position.framesReadPastWrite, c.framesReadPastWrite, 1e-6);
  }
}

}  // namespace
}  // namespace tarn::audio
