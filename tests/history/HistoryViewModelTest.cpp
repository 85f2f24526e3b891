/*
 * Checks the range menu and the overview cards of the history screen's model: which ranges are
 * offered for a given history, how a choice is published and then stored, how a stored range is
 * read back, and how the cards follow the current range. History and stored defaults are set up
 * before the model is made, since its constructor already reads them. The fixture's clock stands
 * at noon on 15 March 2024, and the dates below are worked out from that day.
 */
#include "history/HistoryViewModel.h"

#include <gtest/gtest.h>

#include "history/HistoryTestSupport.h"
#include "history/PreferredTimeRange.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

class HistoryViewModelTest : public testing::HistoryTest {
 protected:
  std::shared_ptr<HistoryViewModel> make() { return std::make_shared<HistoryViewModel>(singletons()); }
  static std::vector<std::string> optionTexts(const HistoryViewModel::TimeRangeMenu& menu) {
    std::vector<std::string> out;
    for (const auto& option : menu.options) out.push_back(option.text);
    return out;
  }
  // Runs the action of the option with this text, as a tap on the menu would. The menu is built
  // anew on each call, and a text that is not offered fails the test instead of passing unnoticed.
  void choose(HistoryViewModel& model, const std::string& text) {
    for (const auto& option : model.timeRangeMenu().options) {
      if (option.text == text) return option.action();
    }
    ADD_FAILURE() << "no option " << text;
  }
  // Reads the raw text under the defaults key past the model, so a test can tell a value that was
  // written from one the model merely holds.
  std::optional<std::string> stored() { return defaults_->dataForKey("preferredTimeRange"); }
};

TEST_F(HistoryViewModelTest, AFreshInstallOffersNoAllMonthsAndHasNoTopItemsCard) {
  LogCapture log;
  const auto model = make();
  EXPECT_TRUE(log.consoleLines().empty()) << "the tab's model writes nothing";
  EXPECT_EQ(model->timeRange(), TimeRange::last7Days);
  EXPECT_EQ(stored(), std::nullopt) << "the first value is not written back";
  const auto menu = model->timeRangeMenu();
  EXPECT_EQ(menu.title, "7 days");
  EXPECT_EQ(optionTexts(menu), (std::vector<std::string>{"7 days", "30 days", "12 months"}));
  EXPECT_FALSE(model->topExercisesDestination().has_value());
  EXPECT_EQ(model->shareFeature().history, singletons().history());
}

TEST_F(HistoryViewModelTest, AllMonthsIsOfferedOnlyForHistoryBeforeTheMonthTwelveMonthsBack) {
  struct Case {
    const char* name;
    Date oldest;
    bool offered;
  };
  // Twelve months back from March 2024 is March 2023, so its first midnight is the limit: an event
  // exactly on it is not before it, one a second earlier is.
  const Case cases[] = {
      {"at midnight of the first day twelve months back", at(2023, 3, 1, 0, 0), false},
      {"one second before that midnight", at(2023, 2, 28, 23, 59, 59), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setEvents({event(now()), event(c.oldest)});
    const auto options = optionTexts(make()->timeRangeMenu());
    // Counting instead of searching also catches an option that is listed twice.
    EXPECT_EQ(std::count(options.begin(), options.end(), "All months"), c.offered ? 1 : 0);
    EXPECT_EQ(HistoryViewModel::isTimeRangeOffered(TimeRange::allMonths, c.oldest, now()), c.offered);
  }
  // Without an oldest event nothing lies before the limit, so all months is refused, while 12
  // months needs no history.
  EXPECT_FALSE(HistoryViewModel::isTimeRangeOffered(TimeRange::allMonths, std::nullopt, now()));
  EXPECT_TRUE(HistoryViewModel::isTimeRangeOffered(TimeRange::last12Months, std::nullopt, now()));
}

TEST_F(HistoryViewModelTest, ChoosingARangePublishesThenStoresItEvenWhenUnchanged) {
  setEvents({event(at(2020, 1, 1))});
  const auto model = make();
  std::vector<std::string> journal;
  // The sink reads the store at the moment of publication, so an entry shows what was stored
  // before the new value got there.
  const Cancellable watch = model->timeRangePublisher().sink([&](TimeRange range) {
    journal.push_back(std::to_string(rawValue(range)) + " stored " + stored().value_or("none"));
  });
  // Drops whatever the subscription itself delivered, leaving the journal to the two choices.
  journal.clear();
  choose(*model, "All months");
  choose(*model, "All months");
  // Raw value 0 is all months. The first choice is seen with nothing stored yet; the second finds
  // the 0 the first one left, so choosing the same range does publish again.
  EXPECT_EQ(journal, (std::vector<std::string>{"0 stored none", "0 stored 0"}));
  EXPECT_EQ(stored(), "0");

  // Leaving and coming back: a new drawing reloads the stored range.
  const auto later = make();
  later->reloadTimeRange();
  EXPECT_EQ(later->timeRange(), TimeRange::allMonths);
  EXPECT_EQ(later->timeRangeMenu().title, "All months");
}

TEST_F(HistoryViewModelTest, AStoredRangeTheMenuDoesNotOfferStaysTheTitle) {
  setEvents({event(now())});
  PreferredTimeRange::write(*defaults_, TimeRange::allMonths);  // the practice list's sort offers it always
  const auto model = make();
  const auto menu = model->timeRangeMenu();
  // The title comes from the current range and not from the options, so it can name a range the
  // list lacks.
  EXPECT_EQ(menu.title, "All months");
  EXPECT_EQ(optionTexts(menu), (std::vector<std::string>{"7 days", "30 days", "12 months"}));
}

TEST_F(HistoryViewModelTest, AStored90DaysComesBackAs7DaysOnReload) {
  const auto model = make();
  // Moves the model off 7 days first, so the 7 days after the reload cannot be the value it
  // started with.
  model->setTimeRange(TimeRange::last30Days);
  defaults_->setData("preferredTimeRange", "90");
  LogCapture log;
  model->reloadTimeRange();
  EXPECT_EQ(model->timeRange(), TimeRange::last7Days);
  EXPECT_EQ(model->timeRangeMenu().title, "7 days");
  EXPECT_TRUE(log.hasConsoleLine("Unable to use saved timeRange, likely experimental"));
  EXPECT_EQ(stored(), "7") << "the reload writes the value back";
}

TEST_F(HistoryViewModelTest, MenuActionsOfAReleasedModelDoNothing) {
  auto model = make();
  const auto menu = model->timeRangeMenu();
  model.reset();
  // The menu outlives its model here. An action that kept the model alive would still store its
  // range.
  menu.options[1].action();
  EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(HistoryViewModelTest, TheCardsFollowTheCurrentRange) {
  // 1 March is 14 days before the fixed day: outside the last 7 days, inside the last 30.
  setEvents({event(at(2024, 3, 1), "Scales", 30)});
  const auto model = make();
  LogCapture log;
  auto [practiceValue, practiceModel] = model->practiceTimeOverview();
  EXPECT_EQ(practiceValue, Destinations::FromHistoryView::practiceTime(std::nullopt, TimeRange::last7Days));
  EXPECT_EQ(practiceModel->timeRange(), TimeRange::last7Days);
  EXPECT_FALSE(model->topExercisesDestination().has_value()) << "nothing in the last 7 days";

  model->setTimeRange(TimeRange::last30Days);
  const auto top = model->topExercisesDestination();
  ASSERT_TRUE(top.has_value());
  EXPECT_EQ(top->first, Destinations::FromHistoryView::exercises(TimeRange::last30Days));
  EXPECT_EQ(top->second->topExercise(), "Scales");
  // The top-items model is made on both calls, even on the first one, which returned nothing.
  EXPECT_EQ(log.consoleLines(), (std::vector<std::string>{"PracticeTimeOverviewViewModel.init",
                                                          "TopExercisesOverviewViewModel.init",
                                                          "TopExercisesOverviewViewModel.init"}));
}

}  // namespace
}  // namespace tarn
