#include "model/DayOfEvents.h"

namespace tarn {
namespace {

std::size_t hashDatedEvents(Date date, const std::vector<HistoryEvent>& events) {
  std::size_t seed = std::hash<double>()(date.secondsSinceReferenceDate);
  for (const HistoryEvent& event : events) {
    seed ^= std::hash<HistoryEvent>()(event) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  }
  return seed;
}

}  // namespace
}  // namespace tarn

std::size_t std::hash<tarn::DayOfEvents>::operator()(const tarn::DayOfEvents& day) const noexcept {
  return tarn::hashDatedEvents(day.day, day.events);
}
