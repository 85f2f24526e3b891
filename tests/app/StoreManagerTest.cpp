/*
 * Tests the tip jar from product list to finished payment. The manager asks the catalog for its
 * product identifiers, puts a purchase into the payment queue, and turns the queue's reports into
 * a transaction state that the view draws. The first test goes through the view, the second talks
 * to the manager directly, and the last compares states alone. The tests play the store's part by
 * handing changed copies of transactions to queue.update().
 */
#include "app/StoreManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/TipJarView.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/ui/Host.h"
#include "platform/ui/TestDriver.h"

namespace tarn {
namespace {

using State = PaymentTransaction::State;

struct TipJar : ::testing::Test {
  VirtualMainLoop loop;
  // The two products differ in whether they have a currency, which decides if the price 2.5 is
  // shown as $2.50 or left as it stands.
  StoreCatalog catalog{{{"tip.small", "Small Tip", "Tea.", "2.5", "en_US", "USD"},
                       {"tip.bare", "Bare Tip", "Plain.", "2.5", "en_US", std::nullopt}}};
  PaymentQueue queue;

  // Copies the newest transaction and changes its state and error, so the report keeps the
  // identity of the purchase. The queue must already hold one, as back() needs a non-empty list.
  PaymentTransaction transaction(State state, std::optional<StoreError> error = std::nullopt) {
    PaymentTransaction made = queue.transactions().back();
    made.state = state;
    made.error = std::move(error);
    return made;
  }
};

TEST_F(TipJar, ListsTheAnsweredProductsAndThanksAfterAPurchase) {
  ui::Host host([this](ui::Scope&) {
    return TipJarView{[this] {
      return StoreManager::make({{"tip.small", "Small", {}, {}}, {"tip.bare", "Bare", {}, {}}, {"tip.small", "Again", {}, {}}},
                                catalog, queue);
    }}.body();
  });
  ui::TestDriver ui(host);
  ASSERT_EQ(catalog.requests().size(), 1U);
  EXPECT_EQ(catalog.requests()[0], (std::set<std::string>{"tip.bare", "tip.small"})) << "duplicates collapse";
  EXPECT_EQ(ui.the(ui::byKind(ui::Kind::NavigationBar)).prop("title"), "Tip Jar");
  EXPECT_TRUE(ui.exists(ui::byText("$2.50"))) << "a currency amount of the price locale";
  EXPECT_TRUE(ui.exists(ui::byText("2.5"))) << "no currency: the bare price";

  ui.tap(ui::byText("Small Tip"));
  ASSERT_EQ(queue.transactions().size(), 1U);
  // A deferred payment is still open, so the list must stay. The restored report that follows ends
  // it just as a purchase would.
  queue.update({transaction(State::deferred)});
  ui.drain();
  EXPECT_TRUE(ui.exists(ui::byText("Small Tip"))) << "deferred: the list stays";
  queue.update({transaction(State::restored)});
  ui.drain();
  EXPECT_TRUE(ui.exists(ui::byText("Thank You!")));
  EXPECT_TRUE(queue.transactions().back().isFinished);
}

TEST_F(TipJar, TransactionReportsMoveTheStateAsTheQueueSays) {
  struct Case {
    const char* name;
    State state;
    std::optional<StoreError> error;
    TransactionState want;
    bool finished;
  };
  const StoreError declined{2, "Payment declined."};
  // A failure without an error is the odd case: the transaction is finished, but the state remains
  // in progress as there is no error to carry.
  const std::vector<Case> cases = {
      {"purchased", State::purchased, std::nullopt, TransactionState::completed(), true},
      {"restored", State::restored, std::nullopt, TransactionState::completed(), true},
      {"failed with an error", State::failed, declined, TransactionState::failed(declined), true},
      {"failed without an error", State::failed, std::nullopt, TransactionState::inProgress(), true},
      {"deferred", State::deferred, std::nullopt, TransactionState::inProgress(), false},
      {"purchasing", State::purchasing, std::nullopt, TransactionState::inProgress(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto manager = StoreManager::make({{"tip.small", "Small", {}, {}}}, catalog, queue);
    manager->buy(StoreProduct{"tip.small", "Small Tip", "Tea.", "2.5", "en_US", "USD"});
    EXPECT_EQ(manager->transactionState(), TransactionState::inProgress());
    // The queue is shared by all passes, so its last transaction is the one just bought. The
    // manager takes the report within this call, hence no drain.
    queue.update({transaction(c.state, c.error)});
    EXPECT_EQ(manager->transactionState(), c.want);
    EXPECT_EQ(queue.transactions().back().isFinished, c.finished);
  }
}

TEST(TransactionState, FailedStatesCompareByTheirErrorsDescription) {
  // The codes 1 and 7 differ while the texts match, so the states are equal; with equal codes and
  // different texts they are not.
  EXPECT_EQ(TransactionState::failed({1, "Cancelled."}), TransactionState::failed({7, "Cancelled."}));
  EXPECT_FALSE(TransactionState::failed({1, "Cancelled."}) == TransactionState::failed({1, "Declined."}));
  EXPECT_FALSE(TransactionState::idle() == TransactionState::inProgress());
  EXPECT_EQ(TransactionState::completed(), TransactionState::completed());
}

}  // namespace
}  // namespace tarn
