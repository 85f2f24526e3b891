/*
 * Each rhythm is a position in the Case enum, and that position selects its table row, its click
 * factor and its bar length. Names and ids are looked up in the table, while click() works out
 * sound and position from the click number alone. No playing state is kept here, so the caller
 * must do the counting.
 */
#include "metronome/Rhythm.h"

#include <cassert>

namespace tarn {
namespace {

struct Entry {
  std::string_view caseName;
  std::optional<std::string_view> id;
};

// Rows must stay in the order of Rhythm::Case, because id(), caseName() and named() use the enum
// value as the row index.
constexpr std::array<Entry, Rhythm::kCount> kEntries = {{
    {"eighths", "8ths"},         {"triplets", "Triplets"},     {"sixteenths", "16ths"},
    {"quintuplets", "Quintuplets"}, {"sextuplets", "Sextuplets"}, {"septuplets", "Septuplets"},
    {"thirtySeconds", "32nds"},  {"zeroFour", std::nullopt},   {"oneFour", "1"},
    {"twoFour", "2"},            {"threeFour", "3"},           {"fourFour", "4"},
    {"fiveFour", "5"},           {"sixFour", "6"},             {"sevenFour", "7"},
    {"eightFour", "8"},          {"nineFour", "9"},            {"tenFour", "10"},
    {"elevenFour", "11"},        {"twelveFour", "12"},
}};

}  // namespace

const std::array<Rhythm, Rhythm::kCount>& Rhythm::allCases() {
  static const std::array<Rhythm, kCount> cases = [] {
    std::array<Rhythm, kCount> all{};
    for (std::size_t index = 0; index < kCount; ++index) {
      all[index] = Rhythm(static_cast<Case>(index));
    }
    return all;
  }();
  return cases;
}

// Matches the case name exactly, not the display id: "eighths" is found, "8ths" is not.
std::optional<Rhythm> Rhythm::named(std::string_view caseName) {
  for (std::size_t index = 0; index < kCount; ++index) {
    if (kEntries[index].caseName == caseName) return Rhythm(static_cast<Case>(index));
  }
  return std::nullopt;
}

std::optional<std::string_view> Rhythm::id() const { return kEntries[index()].id; }

std::string_view Rhythm::caseName() const { return kEntries[index()].caseName; }

Rhythm::Click Rhythm::click(std::int64_t n) const {
  assert(n >= 0 && "click numbers count up from 0");
  // With asserts compiled out, a negative n would give remainders below zero and so positions
  // below 1.
  if (n < 0) n = 0;
  auto accentFirstOf = [n](std::int64_t period) { return n % period == 0 ? Sound::High : Sound::Low; };
  switch (case_) {
    case Case::eighths:
    case Case::triplets:
    case Case::sixteenths:
    case Case::quintuplets:
    case Case::sextuplets:
    case Case::septuplets:
    case Case::thirtySeconds: {
      // Triplets have 3 clicks per beat, so n = 4 gives a Low click at position 2 of the beat.
      const auto perBeat = static_cast<std::int64_t>(clickFactor());
      return Click{accentFirstOf(perBeat), MetronomeBeat{1, n % perBeat + 1}};
    }
    case Case::zeroFour:
      return Click{Sound::Low, MetronomeBeat{1, 1}};
    case Case::oneFour:
      return Click{Sound::High, MetronomeBeat{1, 1}};
    case Case::twoFour:
    case Case::threeFour:
    case Case::fourFour:
    case Case::fiveFour:
    case Case::sixFour:
    case Case::sevenFour:
    case Case::eightFour:
    case Case::nineFour:
    case Case::tenFour:
    case Case::elevenFour:
    case Case::twelveFour: {
      // The meters follow zeroFour, which has index 7, so fourFour (index 11) gives 4 beats: n = 7
      // is beat 4, Low, and n = 8 is beat 1, High.
      const auto perBar = static_cast<std::int64_t>(index()) - 7;
      return Click{accentFirstOf(perBar), MetronomeBeat{n % perBar + 1, 1}};
    }
  }
  return Click{};
}

}  // namespace tarn
