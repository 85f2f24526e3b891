/*
 * Combines the hashes of a month's first instant and its events into one order-dependent value.
 */
#include "model/MonthOfEvents.h"

std::size_t std::hash<tarn::MonthOfEvents>::operator()(const tarn::MonthOfEvents& month) const noexcept {
  std::size_t seed = std::hash<double>()(month.month.secondsSinceReferenceDate);
  seed ^= std::hash<tarn::EventList>()(month.events) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}
