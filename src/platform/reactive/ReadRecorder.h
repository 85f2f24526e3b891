// ReadRecorder: collects the sources read on its thread while it is the active recorder (see
// ChangeTracker::noteRead). The UI Host makes one for each view whose body it runs, so that a
// later change of one of those sources rebuilds that view and no other.
//
// Recorders nest: a new one becomes the active recorder of its thread, and the one before is
// active again once it is destroyed; an outer recorder sees none of the reads an inner one
// collected (a view does not depend on what the views inside it read). A Pause stops recording
// for a stretch (work whose reads do not shape what a view shows, such as making its model once).
// Build and destroy a recorder on one thread, in nesting order (asserted).
#pragma once

#include <vector>

#include "platform/reactive/ChangeTracker.h"

namespace tarn {

class ReadRecorder {
 public:
  ReadRecorder();
  ~ReadRecorder();
  ReadRecorder(const ReadRecorder&) = delete;
  ReadRecorder& operator=(const ReadRecorder&) = delete;

  /// The sources read so far, sorted and without repeats; the recorder starts empty again.
  std::vector<ChangeTracker::Source> takeReads();

  /// Called by ChangeTracker::noteRead.
  static void noteRead(ChangeTracker::Source source);

  /// While alive, reads on this thread are not recorded by any recorder.
  class Pause {
   public:
    Pause();
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

   private:
    ReadRecorder* paused_;
  };

 private:
  ReadRecorder* previous_;
  std::vector<ChangeTracker::Source> reads_;
};

}  // namespace tarn
