/*
 * Checks that navigation destinations behave as values: equal ones compare equal and hash alike,
 * and a change of case or payload makes them differ. The tests build pairs through the static
 * factories, compare them directly and through std::hash, and finally store two destination types
 * in one navigation path and read them back by type.
 */
#include "navigation/Destinations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/NavigationPath.h"

namespace tarn {
namespace {

// The parse result is dereferenced unchecked, so id must be a well-formed UUID. The constants
// below call this during static initialization, before a test could report a failure.
Exercise item(const std::string& name, const char* id) { return Exercise{name, *Uuid::parse(id)}; }

const Exercise kScales = item("Scales", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Exercise kEtude = item("Etude", "0D4C2B6B-9B1D-4B7A-8B0E-1A2B3C4D5E6F");

// Date and session type are fixed, so two sessions made here for the same exercise can differ only
// in their seconds.
PracticeSession session(const Exercise& exercise, std::int64_t seconds) {
  return PracticeSession{Date(725846400), exercise, seconds, PracticeSession::SessionType::timer};
}

// Hash containers rely on equal values having equal hashes, so both are checked together.
template <class T>
void expectEqualAndSameHash(const T& a, const T& b) {
  EXPECT_TRUE(a == b);
  EXPECT_EQ(std::hash<T>{}(a), std::hash<T>{}(b));
}

TEST(Destinations, FromPracticeListComparesItemAndSession) {
  using Value = Destinations::FromPracticeList;
  expectEqualAndSameHash(Value::practice(kScales), Value::practice(kScales));
  expectEqualAndSameHash(Value::practice(kScales, session(kScales, 60)),
                         Value::practice(kScales, session(kScales, 60)));

  struct Case {
    const char* name;
    Value a;
    Value b;
  };
  // Each pair differs in one respect, so an equality or hash that skipped that part fails under
  // its own name. The renamed pair shows that the id alone does not decide equality.
  const std::vector<Case> differing = {
      {"session absent vs present", Value::practice(kScales), Value::practice(kScales, session(kScales, 60))},
      {"other item", Value::practice(kScales), Value::practice(kEtude)},
      {"renamed item, same id", Value::practice(kScales), Value::practice(kScales.renamed("Scales 2"))},
      {"sessions differ in seconds", Value::practice(kScales, session(kScales, 60)),
       Value::practice(kScales, session(kScales, 61))},
  };
  for (const Case& c : differing) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.a == c.b);
    // std::hash in general permits collisions between unequal values. These fixed pairs are
    // expected not to collide, which exposes a hash that leaves out a field.
    EXPECT_NE(std::hash<Value>{}(c.a), std::hash<Value>{}(c.b));
  }
}

TEST(Destinations, CasesWithEqualPayloadsDiffer) {
  using View = Destinations::FromPracticeView;
  // Both values carry the same exercise, so only the case can tell them apart.
  EXPECT_FALSE(View::history(kScales) == View::notes(kScales));
  EXPECT_NE(std::hash<View>{}(View::history(kScales)), std::hash<View>{}(View::notes(kScales)));
  expectEqualAndSameHash(View::notes(kScales), View::notes(kScales));

  using History = Destinations::FromHistoryView;
  expectEqualAndSameHash(History::practiceTime(std::nullopt, TimeRange::last30Days),
                         History::practiceTime(std::nullopt, TimeRange::last30Days));
  EXPECT_FALSE(History::practiceTime(std::nullopt, TimeRange::last30Days) ==
               History::practiceTime(kScales, TimeRange::last30Days));
  EXPECT_FALSE(History::exercises(TimeRange::last7Days) == History::exercises(TimeRange::allMonths));
  // The ranges are equal and one side has no exercise, leaving the case as the difference.
  EXPECT_FALSE(History::exercises(TimeRange::last7Days) ==
               History::practiceTime(std::nullopt, TimeRange::last7Days));

  using Detail = Destinations::FromPracticeTimeDetailView;
  const DayOfEvents day{Date(725846400), {}};
  // Same date and same empty list as the day above, so the day and month destinations cannot
  // differ by their contents.
  const MonthOfEvents month{Date(725846400), {}};
  expectEqualAndSameHash(Detail::day(day), Detail::day(day));
  EXPECT_FALSE(Detail::day(day) == Detail::month(month));
  // 725932800 - 725846400 = 86400 seconds, so this day starts exactly one day later.
  EXPECT_FALSE(Detail::day(day) == Detail::day(DayOfEvents{Date(725932800), {}}));

  using Report = Destinations::FromMonthReport;
  expectEqualAndSameHash(Report::dayBreakdown(day), Report::dayBreakdown(day));
}

TEST(Destinations, ValuesMatchInANavigationPath) {
  ui::NavigationPath path;
  path.append(Destinations::FromPracticeList::practice(kScales));
  path.append(Destinations::FromHistoryView::exercises(TimeRange::last7Days));
  // Fatal on failure, because the lines below index elements 0 and 1.
  ASSERT_EQ(path.count(), 2U);
  const auto* first = path[0].get<Destinations::FromPracticeList>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->asPractice().exercise, kScales);
  // Asking for a type other than the stored one yields null, which lets a caller probe an element
  // for each destination type in turn.
  EXPECT_EQ(path[1].get<Destinations::FromPracticeList>(), nullptr);
  EXPECT_FALSE(path[0] == path[1]);
}

}  // namespace
}  // namespace tarn
