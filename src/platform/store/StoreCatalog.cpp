/*
 * A request is recorded and matched against the table at once; only the delivery of the answer
 * waits for the main queue.
 */
#include "platform/store/StoreCatalog.h"

#include <utility>

#include "platform/dispatch/MainQueue.h"

namespace tarn {

const StoreCatalog& StoreCatalog::standard() {
  // Built on the first call and shared by every later one.
  static const StoreCatalog catalog({
      {"tip.small", "Small Tip", "A cup of tea for the road.", "0.99", "en_US", "USD"},
      {"tip.medium", "Medium Tip", "A new set of strings.", "2.99", "en_US", "USD"},
      {"tip.large", "Large Tip", "A lesson with a teacher.", "4.99", "en_US", "USD"},
  });
  return catalog;
}

void StoreCatalog::requestProducts(const std::set<std::string>& identifiers, Answer answer) const {
  requests_.push_back(identifiers);
  std::vector<StoreProduct> found;
  for (const StoreProduct& product : products_) {
    if (identifiers.count(product.productIdentifier) != 0) found.push_back(product);
  }
  // The closure owns the matches, so it needs nothing from the catalog when it runs; mutable lets
  // it move them out.
  mainQueue().async([answer = std::move(answer), found = std::move(found)]() mutable { answer(std::move(found)); });
}

}  // namespace tarn
