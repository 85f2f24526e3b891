// StandardTempi: the table of standard tempi the tempo steps snap to when an item asks for it
// (30 to 60 in steps of 2, to 72 in 3s, to 120 in 4s, to 144 in 6s, to 240 in 8s, and 252), and
// the three lookups over it: the previous, the next and the nearest standard tempo. Plain
// functions over a constant table; any thread.
#pragma once

#include <array>
#include <cstdint>

namespace tarn {

class StandardTempi {
 public:
  static constexpr std::size_t kCount = 49;

  /// The 49 standard tempi, ascending.
  static const std::array<std::int64_t, kCount>& values();

  /// The largest standard tempo strictly below `tempo`; `tempo` itself when there is none
  /// (tempo <= 30).
  static std::int64_t previous(std::int64_t tempo);
  /// The smallest standard tempo strictly above `tempo`; `tempo` itself when there is none
  /// (tempo >= 252).
  static std::int64_t next(std::int64_t tempo);
  /// The standard tempo nearest to `tempo`; of two equally near the lower one (31 gives 30).
  /// Any integer, however far outside the table, gives 30 or 252.
  static std::int64_t nearest(std::int64_t tempo);
  /// The same for a fractional tempo, the distances taken in double precision. A value that is
  /// not a number or infinite is equally far from every entry and gives 30.
  static std::int64_t nearest(double tempo);
};

}  // namespace tarn
