// Rhythm: the metronome's 20 patterns: seven subdivisions of the beat (eighths to thirtySeconds,
// 2 to 8 clicks per beat, the first of every beat accented), the plain pattern zeroFour (no
// accent, the default) and twelve meters oneFour to twelveFour (1 to 12 beats per bar, one click
// per beat, the first beat of the bar accented; oneFour accents every click). Never stored.
// A plain value compared and hashed by case; any thread.
//
//     Rhythm rhythm = Rhythm::threeFour;
//     Rhythm::Click click = rhythm.click(n);   // sound and position of click n
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "metronome/MetronomeBeat.h"

namespace tarn {

class Rhythm {
 public:
  enum class Case : std::uint8_t {
    eighths, triplets, sixteenths, quintuplets, sextuplets, septuplets, thirtySeconds,
    zeroFour, oneFour, twoFour, threeFour, fourFour, fiveFour, sixFour, sevenFour, eightFour,
    nineFour, tenFour, elevenFour, twelveFour,
  };
  static constexpr Case eighths = Case::eighths;
  static constexpr Case triplets = Case::triplets;
  static constexpr Case sixteenths = Case::sixteenths;
  static constexpr Case quintuplets = Case::quintuplets;
  static constexpr Case sextuplets = Case::sextuplets;
  static constexpr Case septuplets = Case::septuplets;
  static constexpr Case thirtySeconds = Case::thirtySeconds;
  static constexpr Case zeroFour = Case::zeroFour;
  static constexpr Case oneFour = Case::oneFour;
  static constexpr Case twoFour = Case::twoFour;
  static constexpr Case threeFour = Case::threeFour;
  static constexpr Case fourFour = Case::fourFour;
  static constexpr Case fiveFour = Case::fiveFour;
  static constexpr Case sixFour = Case::sixFour;
  static constexpr Case sevenFour = Case::sevenFour;
  static constexpr Case eightFour = Case::eightFour;
  static constexpr Case nineFour = Case::nineFour;
  static constexpr Case tenFour = Case::tenFour;
  static constexpr Case elevenFour = Case::elevenFour;
  static constexpr Case twelveFour = Case::twelveFour;

  static constexpr std::size_t kCount = 20;

  /// Clicks per beat, indexed by the case's position: the scheduler multiplies the tempo by it.
  static constexpr std::array<double, kCount> clicksPerBeat = {
      2, 3, 4, 5, 6, 7, 8, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

  /// Every case, in declaration order.
  static const std::array<Rhythm, kCount>& allCases();
  /// zeroFour.
  static constexpr Rhythm defaultValue() { return Rhythm(zeroFour); }
  /// The case of that name ("sixteenths", "threeFour"); none for any other text.
  static std::optional<Rhythm> named(std::string_view caseName);

  /// Which of the two click sounds a click plays.
  enum class Sound { High, Low };
  struct Click {
    Sound sound = Sound::Low;
    MetronomeBeat beat;
    friend bool operator==(const Click&, const Click&) = default;
  };

  constexpr Rhythm(Case value) : case_(value) {}  // NOLINT: Rhythm r = Rhythm::threeFour;
  constexpr Rhythm() = default;

  constexpr Case value() const { return case_; }
  constexpr std::size_t index() const { return static_cast<std::size_t>(case_); }
  /// The display text ("8ths", "Triplets", ..., "1" to "12"); none for zeroFour.
  std::optional<std::string_view> id() const;
  /// The case name as written in code ("thirtySeconds").
  std::string_view caseName() const;
  /// clicksPerBeat of this case.
  constexpr double clickFactor() const { return clicksPerBeat[index()]; }

  /// The sound and position of click n, counted from 0 at the last start or change.
  /// Requires: n >= 0 (a negative count is treated as 0).
  Click click(std::int64_t n) const;

  friend constexpr bool operator==(Rhythm, Rhythm) = default;

 private:
  Case case_ = Case::zeroFour;
};

}  // namespace tarn

template <>
struct std::hash<tarn::Rhythm> {
  std::size_t operator()(tarn::Rhythm rhythm) const noexcept { return rhythm.index(); }
};
