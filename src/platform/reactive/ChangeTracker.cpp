#include "platform/reactive/ChangeTracker.h"

#include <atomic>

namespace tarn {

namespace {
std::atomic<std::uint64_t> changeGeneration{0};
}

std::uint64_t ChangeTracker::generation() { return changeGeneration.load(); }

void ChangeTracker::noteChange() { changeGeneration.fetch_add(1); }

}  // namespace tarn
