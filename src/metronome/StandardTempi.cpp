#include "metronome/StandardTempi.h"

#include <cmath>

#include "platform/foundation/SaturatingArithmetic.h"

namespace tarn {
namespace {

constexpr std::array<std::int64_t, StandardTempi::kCount> kStandardTempi = {
    30,  32,  34,  36,  38,  40,  42,  44,  46,  48,  50,  52,  54,  56,  58,  60,  // steps of 2
    63,  66,  69,  72,                                                              // 3
    76,  80,  84,  88,  92,  96,  100, 104, 108, 112, 116, 120,                     // 4
    126, 132, 138, 144,                                                             // 6
    152, 160, 168, 176, 184, 192, 200, 208, 216, 224, 232, 240,                     // 8
    252,
};

/// |a - b| without overflow: the larger minus the smaller never leaves the range when both
/// signs agree, and saturates when they do not.
std::int64_t distance(std::int64_t a, std::int64_t b) {
  return a > b ? saturatingSubtract(a, b) : saturatingSubtract(b, a);
}

}  // namespace

const std::array<std::int64_t, StandardTempi::kCount>& StandardTempi::values() {
  return kStandardTempi;
}

std::int64_t StandardTempi::previous(std::int64_t tempo) {
  for (auto it = kStandardTempi.rbegin(); it != kStandardTempi.rend(); ++it) {
    if (*it < tempo) return *it;
  }
  return tempo;
}

std::int64_t StandardTempi::next(std::int64_t tempo) {
  for (const std::int64_t standard : kStandardTempi) {
    if (standard > tempo) return standard;
  }
  return tempo;
}

std::int64_t StandardTempi::nearest(std::int64_t tempo) {
  std::int64_t best = kStandardTempi.front();
  for (const std::int64_t standard : kStandardTempi) {
    // Strictly nearer only: of two equally near the lower, scanned first, stays.
    if (distance(tempo, standard) < distance(tempo, best)) best = standard;
  }
  return best;
}

std::int64_t StandardTempi::nearest(double tempo) {
  std::int64_t best = kStandardTempi.front();
  for (const std::int64_t standard : kStandardTempi) {
    // NaN and infinite distances never compare smaller, so such a tempo keeps the first entry.
    if (std::abs(static_cast<double>(standard) - tempo) <
        std::abs(static_cast<double>(best) - tempo)) {
      best = standard;
    }
  }
  return best;
}

}  // namespace tarn
