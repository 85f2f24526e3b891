// MetronomeDelegate: what hears the metronome's clicks (the metronome view model's visual bell).
// The metronome holds its delegate weakly (std::weak_ptr); the one registered when a click is
// scheduled receives that click's report, on the global queue at the moment the click is heard,
// and only while that run of the metronome is still playing.
#pragma once

#include "metronome/MetronomeBeat.h"

namespace tarn {

class Metronome;

class MetronomeDelegate {
 public:
  virtual ~MetronomeDelegate() = default;

  /// One click heard. Global queue (a background thread; virtual under a VirtualMainLoop):
  /// hand the work to the main queue, do nothing slow here.
  virtual void metronomeTicking(Metronome& metronome, MetronomeBeat beat) = 0;
};

}  // namespace tarn
