/*
 * Checks the pieces that connect values: operators that transform a publisher, assign into another
 * Published, subjects that only pass values on, and combineLatest, which joins several sources.
 * Nothing flows until sink or assign is called, and the Cancellable it returns keeps the flow
 * going until it is cancelled, replaced or destroyed. A Published source delivers its held value
 * on subscribing while a PassthroughSubject does not, and that difference decides when combined
 * values first appear.
 */
#include "platform/reactive/Publisher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/reactive/CombineLatest.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

namespace tarn {
namespace {

TEST(Publisher, MapAndFilterTransformEachValue) {
  Published<std::vector<int>> archive;
  std::vector<std::string> got;
  // The list sizes 0, 1, 2 and 3 enter the chain, the 0 from subscribing to the empty list. The
  // filter drops 2, so the second map never sees it.
  Cancellable sub = archive.publisher()
                        .map([](const std::vector<int>& list) { return list.size(); })
                        .filter([](std::size_t count) { return count != 2; })
                        .map([](std::size_t count) { return "count " + std::to_string(count); })
                        .sink([&](const std::string& text) { got.push_back(text); });
  archive = {1};
  archive = {1, 2};
  archive = {1, 2, 3};
  EXPECT_EQ(got, (std::vector<std::string>{"count 0", "count 1", "count 3"}));
}

TEST(Publisher, AssignPublishesIntoATargetItHoldsWeakly) {
  Published<int> source(1);
  auto target = std::make_unique<Published<int>>(0);
  std::vector<int> seen;
  Cancellable watch = target->sink([&](int v) { seen.push_back(v); });
  // Binding copies the source's current 1 into the target at once, which is the second entry in
  // seen after the target's own 0.
  Cancellable binding = source.publisher().assign(*target);
  source = 2;
  source = 2;
  EXPECT_EQ(target->get(), 2);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 2}));  // every assignment, equal ones included
  watch.cancel();
  // The binding does not keep the target alive. It stays active afterwards because its
  // subscription is to the source, which still exists.
  target.reset();
  source = 3;  // dropped: the target is gone
  EXPECT_TRUE(binding.isActive());
}

TEST(Publisher, ADefaultPublisherNeverDelivers) {
  Publisher<int> none;
  bool called = false;
  Cancellable sub = none.sink([&](int) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_FALSE(sub.isActive());
}

TEST(PassthroughSubject, DeliversOnlyWhatIsSentAfterSubscribingInOrderSent) {
  PassthroughSubject<int> subject;
  // A subject holds no value, so a 0 sent before anyone subscribes is lost.
  subject.send(0);
  std::vector<std::string> log;
  Cancellable echo = subject.sink([&](int v) {
    log.push_back("echo " + std::to_string(v));
    if (v == 1) subject.send(10);  // sent back during delivery: follows the current value
  });
  Cancellable other = subject.sink([&](int v) { log.push_back("other " + std::to_string(v)); });
  subject.send(1);
  EXPECT_EQ(log, (std::vector<std::string>{"echo 1", "other 1", "echo 10", "other 10"}));
}

TEST(CombineLatest, DeliversOnceEverySourceHasAValueThenOnEachChange) {
  PassthroughSubject<int> a;
  PassthroughSubject<std::string> b;
  std::vector<std::tuple<int, std::string>> got;
  Cancellable sub = combineLatest(a.publisher(), b.publisher())
                        .sink([&](const std::tuple<int, std::string>& t) { got.push_back(t); });
  // Only the latest value of each source is kept: 2 replaces 1 before b has sent anything, so the
  // first pair is (2, "x") and 1 never appears.
  a.send(1);
  a.send(2);
  EXPECT_TRUE(got.empty());
  b.send("x");
  a.send(3);
  b.send("y");
  b.send("y");
  using T = std::tuple<int, std::string>;
  EXPECT_EQ(got, (std::vector<T>{T{2, "x"}, T{3, "x"}, T{3, "y"}, T{3, "y"}}));
  // One cancel has to end the subscriptions to both sources, which the subscriber counts of zero
  // below confirm.
  sub.cancel();
  a.send(4);
  EXPECT_EQ(got.size(), 4u);
  EXPECT_EQ(a.subscriberCount(), 0u);
  EXPECT_EQ(b.subscriberCount(), 0u);
}

TEST(CombineLatest, OfThreePublishedValuesDeliversAtOnceAndAfterEveryAssignment) {
  Published<int> items(1);
  Published<int> events(10);
  Published<int> range(7);
  std::vector<int> sums;
  // All three sources hold values, yet subscribing gives one sum, 1 + 10 + 7 = 18, not one per
  // source. The assignments then give 1 + 10 + 30 = 41 and 1 + 20 + 30 = 51, and the equal 30
  // repeats 51.
  Cancellable sub = combineLatest(items.publisher(), events.publisher(), range.publisher())
                        .map([](const std::tuple<int, int, int>& t) {
                          return std::get<0>(t) + std::get<1>(t) + std::get<2>(t);
                        })
                        .sink([&](int sum) { sums.push_back(sum); });
  range = 30;
  events = 20;
  range = 30;
  EXPECT_EQ(sums, (std::vector<int>{18, 41, 51, 51}));
}

TEST(CombineLatest, EachSubscriptionKeepsItsOwnLatestValues) {
  PassthroughSubject<int> a;
  PassthroughSubject<int> b;
  // The combined publisher holds no latest values itself; they belong to each sink. The first sees
  // (1, 1) and (2, 1), while the second subscribes after b has sent and has only the 2 from a.
  auto combined = combineLatest(a.publisher(), b.publisher());
  int firstCount = 0;
  int secondCount = 0;
  Cancellable first = combined.sink([&](const std::tuple<int, int>&) { ++firstCount; });
  a.send(1);
  b.send(1);
  Cancellable second = combined.sink([&](const std::tuple<int, int>&) { ++secondCount; });
  a.send(2);  // the second subscription still lacks a value of b
  EXPECT_EQ(firstCount, 2);
  EXPECT_EQ(secondCount, 0);
}

TEST(Cancellable, EndsOnceWhetherCancelledMovedOrDestroyed) {
  int ends = 0;
  {
    Cancellable a([&] { ++ends; });
    // The move hands over the duty to run the callback, so a must become inactive; otherwise it
    // would count the same end again when destroyed.
    Cancellable b = std::move(a);
    EXPECT_FALSE(a.isActive());
    b.cancel();
    b.cancel();
    EXPECT_EQ(ends, 1);
    Cancellable c([&] { ++ends; });
    // The old callback runs here, bringing ends to 2, and c takes over the new one.
    c = Cancellable([&] { ++ends; });  // assigning over an active one ends it
    EXPECT_EQ(ends, 2);
    std::vector<Cancellable> bag;
    // Storing moves the handle into the bag. The bag's destruction at the end of the block runs
    // the last callback, and the emptied c adds nothing, so the total is 3.
    std::move(c).store(bag);
    EXPECT_EQ(bag.size(), 1u);
  }
  EXPECT_EQ(ends, 3);
}

}  // namespace
}  // namespace tarn
