/*
 * Checks the order of events around an assignment to a Published value: the owner announces a
 * change, subscribers get the new value while get() still returns the old one, the value is
 * stored, and then the didSet callback runs. An assignment made by a subscriber waits until the
 * current one has been stored, then takes the same path. Subscriptions last as long as their
 * Cancellable, so the tests keep the handles in locals and log each call to compare whole
 * sequences. Subscribing delivers the held value at once, which is why many tests clear the log
 * first.
 */
#include "platform/reactive/Published.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/reactive/ChangeTracker.h"
#include "platform/reactive/ObservableObject.h"

namespace tarn {
namespace {

using Log = std::vector<std::string>;

TEST(Published, DeliversTheNewValueBeforeHoldingItOnEveryAssignment) {
  Published<int> tempo(120);
  Log log;
  // The sink runs for 120 before sink() returns, so the log has three entries for two assignments.
  Cancellable sub = tempo.sink([&](const int& value) {
    log.push_back("got " + std::to_string(value) + " while holding " +
                  std::to_string(tempo.get()));
  });
  tempo = 90;
  tempo.set(90);  // an equal value publishes too
  EXPECT_EQ(tempo.get(), 90);
  EXPECT_EQ(log, (Log{"got 120 while holding 120", "got 90 while holding 120",
                      "got 90 while holding 90"}));
}

TEST(Published, DeliversInSubscriptionOrderAndStopsAtCancel) {
  Published<int> value(0);
  Log log;
  Cancellable first = value.sink([&](int v) { log.push_back("first " + std::to_string(v)); });
  Cancellable second = value.sink([&](int v) { log.push_back("second " + std::to_string(v)); });
  log.clear();
  value = 1;
  first.cancel();
  value = 2;
  { Cancellable moved = std::move(second); }  // the moved-to handle ends it when it goes
  value = 3;
  EXPECT_EQ(log, (Log{"first 1", "second 1", "second 2"}));
  EXPECT_EQ(value.subscriberCount(), 0u);
}

TEST(Published, AssignmentsMadeDuringDeliveryFollowInOrderAndTheLastOneWins) {
  // A subscriber that clamps: anything above 300 is assigned back as 300.
  Published<int> tempo(120);
  Log log;
  Cancellable clamp = tempo.sink([&](int v) {
    log.push_back("clamp sees " + std::to_string(v));
    // Assigning here does not deliver at once. The 300 is queued, the watcher still gets 400, 400
    // is stored, and only then does 300 go out, so both subscribers see the values in the same
    // order.
    if (v > 300) tempo = 300;
  });
  Cancellable watcher = tempo.sink([&](int v) {
    log.push_back("watcher sees " + std::to_string(v) + " holding " + std::to_string(tempo.get()));
  });
  log.clear();
  tempo = 400;
  EXPECT_EQ(tempo.get(), 300);
  // Every subscriber sees 400 and then 300: nobody is left believing 400 is the value.
  EXPECT_EQ(log, (Log{"clamp sees 400", "watcher sees 400 holding 120", "clamp sees 300",
                      "watcher sees 300 holding 400"}));
}

TEST(Published, ModifyDuringDeliveryBuildsOnTheValueInFlight) {
  Published<std::vector<int>> items;
  // During the first delivery the held list is still empty and {1} is on its way. modify has to
  // start from {1}; starting from the held list would end in {2}. The size check stops the chain,
  // since the next delivery has two elements.
  Cancellable appendOnce = items.sink([&](const std::vector<int>& list) {
    if (list.size() == 1) items.modify([](std::vector<int>& l) { l.push_back(2); });
  });
  items.modify([](std::vector<int>& l) { l.push_back(1); });
  EXPECT_EQ(items.get(), (std::vector<int>{1, 2}));
}

TEST(Published, SubscribingDuringDeliveryGetsTheCurrentValueThenTheOneInFlight) {
  Published<int> value(1);
  Log log;
  Cancellable late;
  Cancellable first = value.sink([&](int v) {
    // While 2 is being delivered the held value is still 1, so the new sink gets 1 on subscribing
    // and then 2 from the delivery under way. Without that second step it would miss the change.
    if (v == 2 && !late.isActive()) {
      late = value.sink([&](int w) { log.push_back("late " + std::to_string(w)); });
    }
  });
  value = 2;
  value = 3;
  EXPECT_EQ(log, (Log{"late 1", "late 2", "late 3"}));
}

TEST(Published, ASubscriberCancelledDuringDeliveryGetsNothingMore) {
  Published<int> value(0);
  Log log;
  Cancellable second;
  // The sink also runs for 0 while first is still being initialised and second is an empty handle,
  // so both cancels wait for the value 1.
  Cancellable first = value.sink([&](int v) {
    log.push_back("first " + std::to_string(v));
    if (v == 1) {
      second.cancel();  // later in this same delivery
      first.cancel();   // itself, while running
    }
  });
  second = value.sink([&](int v) { log.push_back("second " + std::to_string(v)); });
  log.clear();
  value = 1;
  value = 2;
  EXPECT_EQ(log, (Log{"first 1"}));
  EXPECT_EQ(value.subscriberCount(), 0u);
}

TEST(Published, ASubscriberMayDestroyThePropertyItListensTo) {
  auto owner = std::make_unique<Published<int>>(0);
  int calls = 0;
  Cancellable first = owner->sink([&](int v) {
    ++calls;
    // The property is destroyed in the middle of its own delivery, yet second still gets the 1.
    // What the delivery uses must therefore outlive the Published object.
    if (v == 1) owner.reset();
  });
  Cancellable second = owner->sink([&](int) { ++calls; });
  owner->set(1);
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(calls, 4);  // two at subscription, two for the value in flight
  first.cancel();       // harmless once the property is gone
}

TEST(Published, ItsPublisherHoldsItWeakly) {
  Publisher<int> publisher;
  {
    Published<int> value(7);
    // The publisher is declared outside the block and outlives the value. Subscribing to it
    // afterwards delivers nothing and returns an inactive handle.
    publisher = value.publisher();
    int got = 0;
    Cancellable sub = publisher.sink([&](int v) { got = v; });
    EXPECT_EQ(got, 7);
  }
  bool called = false;
  Cancellable sub = publisher.sink([&](int) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_FALSE(sub.isActive());
}

class Store : public ObservableObject {
 public:
  // Passing this ties the property to its owner, so that assigning it also fires the owner's
  // objectWillChange.
  Published<int> count{this, 0};
  Published<std::string> name{this, "a"};
};

TEST(Published, OwnersWillChangeFiresBeforeEachDeliveryAndNotesTheChange) {
  Store store;
  Log log;
  Cancellable will = store.objectWillChange().sink([&](ObservableObject::WillChange) {
    log.push_back("will change, count " + std::to_string(store.count.get()));
  });
  Cancellable sub = store.count.sink([&](int v) { log.push_back("count " + std::to_string(v)); });
  log.clear();
  // Only a difference is checked later, not how far the number moves per change.
  const auto before = ChangeTracker::generation();
  store.count = 1;
  store.count = 1;
  store.name = "b";
  // name has no subscriber, yet its assignment still adds the last "will change" entry. The count
  // shown there trails by one step because the notice comes before the value is stored: 0, then 1,
  // then 1.
  EXPECT_EQ(log, (Log{"will change, count 0", "count 1", "will change, count 1", "count 1",
                      "will change, count 1"}));
  EXPECT_NE(ChangeTracker::generation(), before);
}

TEST(Published, DidSetRunsAfterEachValueIsStoredAlsoForQueuedOnes) {
  Published<std::vector<int>> items;
  std::vector<std::string> log;
  // The callback reads the property itself, so equal sizes in each log line prove that the value
  // was stored first. If it skipped queued values, the last one saved would be the list of size 1
  // while the property held size 2.
  items.setDidSet([&](const std::vector<int>& stored) {
    log.push_back("saved " + std::to_string(stored.size()) + ", holding " +
                  std::to_string(items.get().size()));
  });
  Cancellable topUp = items.sink([&](const std::vector<int>& list) {
    log.push_back("delivered " + std::to_string(list.size()));
    if (list.size() == 1) items.modify([](std::vector<int>& l) { l.push_back(0); });
  });
  log.clear();
  items.modify([](std::vector<int>& l) { l.push_back(0); });
  EXPECT_EQ(log, (std::vector<std::string>{"delivered 1", "saved 1, holding 1", "delivered 2",
                                           "saved 2, holding 2"}));
}

TEST(Published, SetWithoutPublishingStoresSilently) {
  Published<int> value(0);
  int deliveries = 0;
  Cancellable sub = value.sink([&](int) { ++deliveries; });
  const auto before = ChangeTracker::generation();
  value.setWithoutPublishing(5);
  EXPECT_EQ(value.get(), 5);
  // The single delivery is the one made on subscribing, so the 5 reached nobody. The unchanged
  // generation means the write is not noted as a change either.
  EXPECT_EQ(deliveries, 1);
  EXPECT_EQ(ChangeTracker::generation(), before);
}

}  // namespace
}  // namespace tarn
