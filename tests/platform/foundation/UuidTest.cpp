/*
 * Checks a 16-byte identifier through its random generator, its text form in both directions, its
 * hash and its ordering. Fixed byte and text literals pin the layout, and the round trip of a
 * random id ties printing and parsing together. The cases share no state, so they can run in any
 * order.
 */
#include "platform/foundation/Uuid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <unordered_set>

namespace tarn {
namespace {

TEST(Uuid, RandomIdsAreVersion4WithTheRfcVariant) {
  std::unordered_set<Uuid> seen;
  for (int i = 0; i < 200; ++i) {
    const Uuid uuid = Uuid::random();
    // Byte 6 follows 12 digits and 2 hyphens, so its high nibble is text[14]. Byte 8 starts at
    // text[19], and top bits of 10 leave that digit between 8 and B.
    EXPECT_EQ(uuid.bytes()[6] >> 4, 0x4);
    EXPECT_EQ(uuid.bytes()[8] >> 6, 0b10);
    const std::string text = uuid.string();
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
    EXPECT_TRUE(seen.insert(uuid).second) << "repeated id " << text;
  }
}

TEST(Uuid, TextIsUpperCaseEightFourFourFourTwelve) {
  const Uuid uuid(Uuid::Bytes{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                              0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10});
  EXPECT_EQ(uuid.string(), "01234567-89AB-CDEF-FEDC-BA9876543210");
  EXPECT_EQ(Uuid().string(), "00000000-0000-0000-0000-000000000000");
  for (int i = 0; i < 20; ++i) {
    for (char c : Uuid::random().string())
      EXPECT_TRUE(c == '-' || std::isdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c)));
  }
}

TEST(Uuid, ParsesEitherCaseAndRoundTrips) {
  const std::optional<Uuid> lower = Uuid::parse("01234567-89ab-cdef-fedc-ba9876543210");
  const std::optional<Uuid> upper = Uuid::parse("01234567-89AB-CDEF-FEDC-BA9876543210");
  const std::optional<Uuid> mixed = Uuid::parse("01234567-89aB-CdEf-FEDC-ba9876543210");
  ASSERT_TRUE(lower && upper && mixed);
  EXPECT_EQ(*lower, *upper);
  EXPECT_EQ(*mixed, *upper);
  EXPECT_EQ(lower->string(), "01234567-89AB-CDEF-FEDC-BA9876543210");
  // Equal ids must hash alike, or a set such as the one used for repeats above could hold one id
  // twice.
  EXPECT_EQ(std::hash<Uuid>{}(*lower), std::hash<Uuid>{}(*upper));
  const Uuid random = Uuid::random();
  EXPECT_EQ(Uuid::parse(random.string()), random);
}

TEST(Uuid, RejectsEverythingButTheTextForm) {
  // Several rows are exactly 36 bytes long, the last one by ending in a two-byte character, so a
  // length check alone would let them through.
  const char* rejected[] = {
      "",
      "01234567-89AB-CDEF-FEDC-BA987654321",    // 35 characters
      "01234567-89AB-CDEF-FEDC-BA98765432100",  // 37 characters
      "0123456789AB-CDEF-FEDC-BA9876543210-",   // hyphens misplaced
      "01234567_89AB-CDEF-FEDC-BA9876543210",
      "0123456G-89AB-CDEF-FEDC-BA9876543210",   // not hexadecimal
      "{1234567-89AB-CDEF-FEDC-BA9876543210",
      "01234567-89AB-CDEF-FEDC-BA987654321 ",
      " 1234567-89AB-CDEF-FEDC-BA9876543210",
      "0123456789ABCDEFFEDCBA9876543210",       // no hyphens
      "01234567-89AB-CDEF-FEDC-BA98765432\xC3\xA9",
  };
  for (const char* text : rejected) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Uuid::parse(text), std::nullopt);
  }
}

TEST(Uuid, OrdersByBytes) {
  const Uuid low = *Uuid::parse("00000000-0000-0000-0000-000000000001");
  const Uuid high = *Uuid::parse("10000000-0000-0000-0000-000000000000");
  // The first byte weighs most: comparing from the last byte would put low, ending in 01, above
  // high, ending in 00.
  EXPECT_LT(low, high);
  EXPECT_LT(Uuid(), low);
}

}  // namespace
}  // namespace tarn
