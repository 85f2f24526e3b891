/*
 * Transactions are appended and never erased, and the observer hears of additions and updates but
 * not of finish().
 */
#include "platform/store/PaymentQueue.h"

namespace tarn {

void PaymentQueue::add(const std::string& productIdentifier) {
  PaymentTransaction transaction;
  // With nothing erased, size plus one stays unique: the first identifier is 1.
  transaction.identifier = transactions_.size() + 1;
  transaction.productIdentifier = productIdentifier;
  transactions_.push_back(transaction);
  if (observer_) observer_({transaction});
}

void PaymentQueue::update(const std::vector<PaymentTransaction>& transactions) {
  for (const PaymentTransaction& changed : transactions) {
    for (PaymentTransaction& kept : transactions_) {
      if (kept.identifier == changed.identifier) {
        kept.state = changed.state;
        kept.error = changed.error;
      }
    }
  }
  // The observer receives the caller's list, including entries whose identifier matched nothing.
  if (observer_) observer_(transactions);
}

void PaymentQueue::finish(std::size_t identifier) {
  for (PaymentTransaction& kept : transactions_) {
    if (kept.identifier == identifier) kept.isFinished = true;
  }
}

}  // namespace tarn
