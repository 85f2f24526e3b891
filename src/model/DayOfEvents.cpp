/*
 * Hashes a day from the two fields its == compares, the instant and the events.
 */
#include "model/DayOfEvents.h"

std::size_t std::hash<tarn::DayOfEvents>::operator()(const tarn::DayOfEvents& day) const noexcept {
  std::size_t seed = std::hash<double>()(day.day.secondsSinceReferenceDate);
  seed ^= std::hash<tarn::EventList>()(day.events) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}
