// MetronomeBeat: where one click stands: the beat in the bar and the click within the beat,
// both counted from 1. Subdivisions report beat 1 for every beat (they have no bar); meters
// report subdivision 1. A plain value; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace tarn {

struct MetronomeBeat {
  std::int64_t beat = 1;
  std::int64_t subdivision = 1;

  /// "MetronomeBeat(beat: 2, subdivision: 1)", the form the click report prints.
  std::string description() const {
    return "MetronomeBeat(beat: " + std::to_string(beat) +
           ", subdivision: " + std::to_string(subdivision) + ")";
  }

  friend bool operator==(const MetronomeBeat&, const MetronomeBeat&) = default;
};

}  // namespace tarn
