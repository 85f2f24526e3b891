/*
 * Carries a tip purchase from the catalog to its outcome. requestProducts() fills the published
 * products, buy() marks the purchase as in progress and hands the product's identifier to the
 * payment queue, and the queue's observer later moves the state on.
 */
#include "app/StoreManager.h"

#include <set>
#include <utility>

namespace tarn {

StoreManager::StoreManager(std::vector<TipOption> tipOptions, const StoreCatalog& catalog, PaymentQueue& queue)
    : tipOptions_(std::move(tipOptions)), catalog_(catalog), queue_(queue) {}

std::shared_ptr<StoreManager> StoreManager::make(std::vector<TipOption> tipOptions, const StoreCatalog& catalog,
                                                 PaymentQueue& queue) {
  std::shared_ptr<StoreManager> manager(new StoreManager(std::move(tipOptions), catalog, queue));
  // Set here and not in the constructor, since the weak pointer needs a manager that a shared_ptr
  // already owns.
  queue.setObserver([weak = std::weak_ptr<StoreManager>(manager)](const std::vector<PaymentTransaction>& transactions) {
    if (auto self = weak.lock()) self->paymentQueueUpdatedTransactions(transactions);
  });
  return manager;
}

void StoreManager::requestProducts() {
  // A set, so options that share a product ask for it once.
  std::set<std::string> identifiers;
  for (const TipOption& option : tipOptions_) identifiers.insert(option.productID);
  catalog_.requestProducts(identifiers, [weak = weak_from_this()](std::vector<StoreProduct> products) {
    if (auto self = weak.lock()) self->products_.set(std::move(products));
  });
}

void StoreManager::buy(const StoreProduct& product) {
  transactionState_.set(TransactionState::inProgress());
  queue_.add(product.productIdentifier);
}

void StoreManager::paymentQueueUpdatedTransactions(const std::vector<PaymentTransaction>& transactions) {
  using State = PaymentTransaction::State;
  // The state is one value for the whole batch: a completed transaction followed by one that
  // failed with an error ends as failed.
  for (const PaymentTransaction& transaction : transactions) {
    switch (transaction.state) {
      case State::purchased:
      case State::restored:
        transactionState_.set(TransactionState::completed());
        queue_.finish(transaction.identifier);
        break;
      case State::failed:
        if (transaction.error) transactionState_.set(TransactionState::failed(*transaction.error));
        queue_.finish(transaction.identifier);
        break;
      case State::purchasing:
      case State::deferred:
        break;
    }
  }
}

}  // namespace tarn
