/*
 * Checks a product catalogue that answers from a table, the price text of a product, a payment
 * queue and a review request action. The catalogue test needs a VirtualMainLoop, since the answer
 * arrives only when the loop is drained. The payment queue and the review action are called
 * directly and show their effects at once, without a loop.
 */
#include "platform/store/StoreCatalog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"
#include "platform/store/PaymentQueue.h"
#include "platform/store/RequestReviewAction.h"

namespace tarn {
namespace {

TEST(StoreCatalog, AnswersLaterWithTheKnownProductsInTableOrder) {
  VirtualMainLoop loop;
  // The table holds b before a while the request names a first, so the order of the answer shows
  // which of the two is followed. The second product has no currency, so its price stays the bare
  // 2.
  const StoreCatalog catalog({{"b", "B", "", "1", "en_US", "USD"}, {"a", "A", "", "2", "en_US", std::nullopt}});
  std::vector<std::string> answered;
  bool called = false;
  catalog.requestProducts({"a", "b", "unknown"}, [&](std::vector<StoreProduct> products) {
    called = true;
    for (const auto& product : products) answered.push_back(product.productIdentifier + " " + product.priceText());
  });
  EXPECT_FALSE(called) << "answered on the main queue, not inside the request";
  loop.drain();
  EXPECT_EQ(answered, (std::vector<std::string>{"b $1.00", "a 2"}));
  EXPECT_EQ(catalog.requests().size(), 1U);
}

TEST(StoreProduct, WritesItsPriceAsACurrencyAmountOfItsLocale) {
  struct Case {
    const char* price;
    const char* locale;
    std::optional<std::string> currency;
    const char* want;
  };
  // The number of decimals follows the currency: 2.5 gains a second decimal in dollars, while 300
  // yen gains none.
  const Case cases[] = {
      {"2.5", "en_US", "USD", "$2.50"},
      {"0.99", "en_US", "USD", "$0.99"},
      {"1234.5", "en_US", "USD", "$1,234.50"},
      {"2.5", "de_DE", "EUR", "2,50\xc2\xa0\xe2\x82\xac"},  // "2,50 €", a no-break space
      {"300", "ja_JP", "JPY", "\xef\xbf\xa5" "300"},           // "￥300": no minor unit
      {"2.5", "en_US", std::nullopt, "2.5"},                    // no currency: the bare price
      {"two", "en_US", "USD", "two"},                           // no decimal number: as it stands
      {"2.5", "en_US", "DOLLARS", "2.5"},                       // no currency code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.price) + " " + c.locale + " " + c.currency.value_or("none"));
    EXPECT_EQ((StoreProduct{"tip", "Tip", "", c.price, c.locale, c.currency}.priceText()), c.want);
  }
}

TEST(PaymentQueue, RecordsPaymentsAsPurchasingAndAppliesUpdates) {
  PaymentQueue queue;
  std::vector<PaymentTransaction::State> seen;
  queue.setObserver([&](const std::vector<PaymentTransaction>& transactions) {
    for (const auto& transaction : transactions) seen.push_back(transaction.state);
  });
  queue.add("tip.small");
  ASSERT_EQ(queue.transactions().size(), 1U);
  // This is a copy, so the state set on it does not reach the queue until update hands it back.
  PaymentTransaction purchased = queue.transactions()[0];
  purchased.state = PaymentTransaction::State::purchased;
  queue.update({purchased});
  // Finishing adds no entry to seen, and the transaction stays listed with its flag set instead of
  // being removed.
  queue.finish(purchased.identifier);
  EXPECT_EQ(seen, (std::vector<PaymentTransaction::State>{PaymentTransaction::State::purchasing,
                                                          PaymentTransaction::State::purchased}));
  EXPECT_TRUE(queue.transactions()[0].isFinished);
}

TEST(RequestReviewAction, OnlyRecordsAndLogsARequest) {
  LogCapture log;
  RequestReviewAction requestReview;
  requestReview();
  requestReview();
  EXPECT_EQ(requestReview.requestCount(), 2U);
  EXPECT_EQ(log.consoleLines().size(), 2U);
  EXPECT_TRUE(log.hasConsoleLine("RequestReviewAction: rating prompt requested"));
}

}  // namespace
}  // namespace tarn
