// globalQueue(): the process's background queue for short work that belongs to no one queue
// (the metronome's click reports). It runs jobs in posting order on one background thread; do not
// rely on that order, nor on jobs running one at a time. Under a VirtualMainLoop it answers that
// loop's virtual global queue, so look it up when you post rather than keeping the reference.
// Any thread.
#pragma once

#include "platform/dispatch/Queue.h"

namespace tarn {

Queue& globalQueue();

}  // namespace tarn
