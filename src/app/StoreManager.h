// StoreManager: the tip jar's model: the tip options on offer, the products the (local) store
// answered for them, and the progress of a purchase. Tips unlock nothing, and no screen of the
// program reaches the tip jar: nothing makes a StoreManager but a screen that would present
// TipJarView (and the tests).
//
// requestProducts() asks the catalog for the options' identifiers (duplicates collapse) and the
// answer is assigned to `products` on the main queue; buy() sets the state to inProgress and adds
// a payment to the queue; the queue's reports set completed (purchased, restored), failed (a
// failure that carries an error) or nothing (purchasing, deferred, an error-less failure), and
// finish every transaction but the purchasing and deferred ones. The last change wins; nothing
// sets the state back to idle. Main thread; the catalog and the queue outlive the manager.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/TransactionState.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/store/PaymentQueue.h"
#include "platform/store/StoreCatalog.h"
#include "platform/store/StoreProduct.h"

namespace tarn {

struct TipOption {
  std::string productID;
  std::string title;
  std::optional<std::string> description;
  std::optional<StoreProduct> product;
};

class StoreManager final : public ObservableObject, public std::enable_shared_from_this<StoreManager> {
 public:
  /// Registers as the queue's observer. Requires: `catalog` and `queue` outlive the manager.
  static std::shared_ptr<StoreManager> make(std::vector<TipOption> tipOptions, const StoreCatalog& catalog,
                                            PaymentQueue& queue);

  std::vector<TipOption>& tipOptions() { return tipOptions_; }
  const std::vector<StoreProduct>& products() const { return products_.get(); }
  const TransactionState& transactionState() const { return transactionState_.get(); }

  void requestProducts();
  void buy(const StoreProduct& product);
  /// The queue's report (its observer).
  void paymentQueueUpdatedTransactions(const std::vector<PaymentTransaction>& transactions);

 private:
  StoreManager(std::vector<TipOption> tipOptions, const StoreCatalog& catalog, PaymentQueue& queue);

  std::vector<TipOption> tipOptions_;
  const StoreCatalog& catalog_;
  PaymentQueue& queue_;
  Published<std::vector<StoreProduct>> products_{this};
  Published<TransactionState> transactionState_{this, TransactionState::idle()};
};

}  // namespace tarn
