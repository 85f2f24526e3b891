/*
 * Hashes the navigation values so they can serve as keys. Each operator starts from a zero seed,
 * feeds the index of the active case and then folds in that case's payload fields one after
 * another. The result therefore depends on the case, the field values and the order in which they
 * are fed. The fields fed here must stay in step with the defaulted == in the header, since equal
 * values have to hash alike.
 */
#include "navigation/Destinations.h"

#include <cstdint>
#include <variant>

namespace {

// Mixes `value` into `seed` (the 64-bit golden-ratio mix, as boost's hash_combine).
void feed(std::size_t& seed, std::size_t value) {
  // Seed 0 with value 0 gives the constant itself, so feeding a zero still moves the seed.
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// T needs a std::hash specialisation of its own; a payload type without one does not compile here.
template <class T>
void feedValue(std::size_t& seed, const T& value) {
  feed(seed, std::hash<T>{}(value));
}

template <class T>
void feedOptional(std::size_t& seed, const std::optional<T>& value) {
  // An absent optional feeds just 0, a present one feeds 1 and then its hash, so absence still
  // leaves a mark.
  feed(seed, value.has_value() ? 1U : 0U);
  if (value) feedValue(seed, *value);
}

}  // namespace

std::size_t std::hash<tarn::Destinations::FromPracticeList>::operator()(
    const tarn::Destinations::FromPracticeList& value) const noexcept {
  std::size_t seed = 0;
  feed(seed, value.value.index());
  // Reads the payload without checking the case, which holds while the variant has a single
  // alternative.
  const auto& practice = value.asPractice();
  feedValue(seed, practice.exercise);
  feedOptional(seed, practice.session);
  return seed;
}

std::size_t std::hash<tarn::Destinations::FromPracticeView>::operator()(
    const tarn::Destinations::FromPracticeView& value) const noexcept {
  std::size_t seed = 0;
  feed(seed, value.value.index());
  // One generic lambda serves both cases because each payload has an `exercise`; for the same
  // exercise, only the index fed above (0 or 1) tells history from notes.
  std::visit([&seed](const auto& payload) { feedValue(seed, payload.exercise); }, value.value);
  return seed;
}

std::size_t std::hash<tarn::Destinations::FromHistoryView>::operator()(
    const tarn::Destinations::FromHistoryView& value) const noexcept {
  using View = tarn::Destinations::FromHistoryView;
  std::size_t seed = 0;
  feed(seed, value.value.index());
  if (const auto* exercises = std::get_if<View::Exercises>(&value.value)) {
    feedValue(seed, exercises->timeRange);
  } else if (const auto* practiceTime = std::get_if<View::PracticeTime>(&value.value)) {
    // A practiceTime with no exercise feeds 1, 0 and then the range.
    feedOptional(seed, practiceTime->exercise);
    feedValue(seed, practiceTime->timeRange);
  }
  return seed;
}

std::size_t std::hash<tarn::Destinations::FromPracticeTimeDetailView>::operator()(
    const tarn::Destinations::FromPracticeTimeDetailView& value) const noexcept {
  using View = tarn::Destinations::FromPracticeTimeDetailView;
  std::size_t seed = 0;
  feed(seed, value.value.index());
  if (const auto* day = std::get_if<View::Day>(&value.value)) {
    feedValue(seed, day->dayOfEvents);
  } else if (const auto* month = std::get_if<View::Month>(&value.value)) {
    feedValue(seed, month->monthOfEvents);
  }
  return seed;
}

std::size_t std::hash<tarn::Destinations::FromMonthReport>::operator()(
    const tarn::Destinations::FromMonthReport& value) const noexcept {
  std::size_t seed = 0;
  feed(seed, value.value.index());
  feedValue(seed, value.asDayBreakdown().dayOfEvents);
  return seed;
}
