/*
 * Checks a fixed table of rhythms and the click sequence each one yields. One test walks the
 * rhythms in the order of allCases() and requires index, name lookup, id text and clicks per beat
 * to agree for each. The next passes click numbers to click() and compares the sound and the beat
 * position, including where the pattern wraps. The last fixes the text that a beat position
 * prints.
 */
#include "metronome/Rhythm.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace tarn {
namespace {

using Sound = Rhythm::Sound;

TEST(Rhythm, HasTwentyCasesInOrderWithTheirTextsAndClicksPerBeat) {
  struct Case {
    Rhythm rhythm;
    const char* name;
    const char* id;  // null: none
    double clicksPerBeat;
  };
  const Case cases[] = {
      {Rhythm::eighths, "eighths", "8ths", 2},
      {Rhythm::triplets, "triplets", "Triplets", 3},
      {Rhythm::sixteenths, "sixteenths", "16ths", 4},
      {Rhythm::quintuplets, "quintuplets", "Quintuplets", 5},
      {Rhythm::sextuplets, "sextuplets", "Sextuplets", 6},
      {Rhythm::septuplets, "septuplets", "Septuplets", 7},
      {Rhythm::thirtySeconds, "thirtySeconds", "32nds", 8},
      {Rhythm::zeroFour, "zeroFour", nullptr, 1},
      {Rhythm::oneFour, "oneFour", "1", 1},
      {Rhythm::twoFour, "twoFour", "2", 1},
      {Rhythm::threeFour, "threeFour", "3", 1},
      {Rhythm::fourFour, "fourFour", "4", 1},
      {Rhythm::fiveFour, "fiveFour", "5", 1},
      {Rhythm::sixFour, "sixFour", "6", 1},
      {Rhythm::sevenFour, "sevenFour", "7", 1},
      {Rhythm::eightFour, "eightFour", "8", 1},
      {Rhythm::nineFour, "nineFour", "9", 1},
      {Rhythm::tenFour, "tenFour", "10", 1},
      {Rhythm::elevenFour, "elevenFour", "11", 1},
      {Rhythm::twelveFour, "twelveFour", "12", 1},
  };
  // This must be an ASSERT, because the loop below indexes allCases() by the length of this table
  // and would read past the end of a shorter list.
  ASSERT_EQ(Rhythm::allCases().size(), std::size(cases));
  std::set<std::string> ids;
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    const Case& c = cases[index];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rhythm::allCases()[index], c.rhythm);
    EXPECT_EQ(c.rhythm.index(), index);
    EXPECT_EQ(c.rhythm.caseName(), c.name);
    EXPECT_EQ(Rhythm::named(c.name), c.rhythm);
    // clicksPerBeat is addressed by the same index as allCases(), so a rhythm inserted or moved in
    // one needs the same change in the other.
    EXPECT_EQ(Rhythm::clicksPerBeat[index], c.clicksPerBeat);
    EXPECT_EQ(c.rhythm.clickFactor(), c.clicksPerBeat);
    if (c.id) {
      // Stops the test before the next line dereferences an empty optional.
      ASSERT_TRUE(c.rhythm.id().has_value());
      EXPECT_EQ(*c.rhythm.id(), c.id);
      ids.insert(c.id);
    } else {
      EXPECT_FALSE(c.rhythm.id().has_value());
    }
  }
  // Twenty rhythms less zeroFour, which has no id, leave 19; two equal ids would collapse in the
  // set and lower the count.
  EXPECT_EQ(ids.size(), 19u) << "the id texts are distinct";
  EXPECT_EQ(Rhythm::defaultValue(), Rhythm::zeroFour);
  EXPECT_EQ(Rhythm(), Rhythm::zeroFour);
  // Lookup by name needs an exact match including case, so "ZeroFour" finds nothing although
  // "zeroFour" exists.
  EXPECT_FALSE(Rhythm::named("sevenths").has_value());
  EXPECT_FALSE(Rhythm::named("").has_value());
  EXPECT_FALSE(Rhythm::named("ZeroFour").has_value());
  std::unordered_set<Rhythm> hashed(Rhythm::allCases().begin(), Rhythm::allCases().end());
  // Equality decides membership, so mere hash collisions would not lower this count; two rhythms
  // comparing equal would.
  EXPECT_EQ(hashed.size(), 20u);
}

TEST(Rhythm, GivesEachClickItsSoundAndPosition) {
  struct Case {
    Rhythm rhythm;
    std::vector<Rhythm::Click> clicks;  // clicks 0, 1, 2, ...
  };
  // Sixteenths stay on beat 1 and count subdivisions 1 to 4, so click 4 is {1, 1} again. The
  // threeFour case keeps subdivision 1 and counts beats, so click 3 wraps. With oneFour every
  // click is the first of its bar and therefore High.
  const Case cases[] = {
      {Rhythm::sixteenths,
       {{Sound::High, {1, 1}}, {Sound::Low, {1, 2}}, {Sound::Low, {1, 3}}, {Sound::Low, {1, 4}},
        {Sound::High, {1, 1}}, {Sound::Low, {1, 2}}}},
      {Rhythm::threeFour,
       {{Sound::High, {1, 1}}, {Sound::Low, {2, 1}}, {Sound::Low, {3, 1}}, {Sound::High, {1, 1}},
        {Sound::Low, {2, 1}}}},
      {Rhythm::eighths, {{Sound::High, {1, 1}}, {Sound::Low, {1, 2}}, {Sound::High, {1, 1}}}},
      {Rhythm::zeroFour, {{Sound::Low, {1, 1}}, {Sound::Low, {1, 1}}, {Sound::Low, {1, 1}}}},
      {Rhythm::oneFour, {{Sound::High, {1, 1}}, {Sound::High, {1, 1}}, {Sound::High, {1, 1}}}},
      {Rhythm::twoFour, {{Sound::High, {1, 1}}, {Sound::Low, {2, 1}}, {Sound::High, {1, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rhythm.caseName());
    for (std::size_t n = 0; n < c.clicks.size(); ++n) {
      EXPECT_EQ(c.rhythm.click(static_cast<std::int64_t>(n)), c.clicks[n]) << "click " << n;
    }
  }
  // Click 0 is the accent everywhere but zeroFour; the last click of a long bar wraps.
  for (Rhythm rhythm : Rhythm::allCases()) {
    SCOPED_TRACE(rhythm.caseName());
    EXPECT_EQ(rhythm.click(0).sound, rhythm == Rhythm::zeroFour ? Sound::Low : Sound::High);
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(rhythm.click(0).beat, (MetronomeBeat{1, 1}));
  }
  EXPECT_EQ(Rhythm(Rhythm::twelveFour).click(11).beat, (MetronomeBeat{12, 1}));
  EXPECT_EQ(Rhythm(Rhythm::twelveFour).click(12).beat, (MetronomeBeat{1, 1}));
  // 8'000'000'007 is a multiple of 8 plus 7, hence subdivision 8; the number does not fit in 32
  // bits, so click numbers must stay 64-bit throughout.
  EXPECT_EQ(Rhythm(Rhythm::thirtySeconds).click(8'000'000'007).beat, (MetronomeBeat{1, 8}));
}

TEST(MetronomeBeat, PrintsItsFieldsByName) {
  EXPECT_EQ((MetronomeBeat{2, 1}).description(), "MetronomeBeat(beat: 2, subdivision: 1)");
}

}  // namespace
}  // namespace tarn
