// Private to metronome/: stops the program with a message, for the few start-up failures the
// metronome treats as impossible (no audio format, no click buffer).
#pragma once

#include <cstdlib>
#include <string_view>

#include "platform/foundation/Log.h"

namespace tarn {

[[noreturn]] inline void fatalError(std::string_view message) {
  log::console(message);
  std::abort();
}

}  // namespace tarn
