// PaymentQueue: the local stand-in for the app store's payment queue. Adding a payment records
// it as a transaction in the purchasing state and tells the observer; there is no store to carry
// a purchase further, so a transaction changes state only through update() (tests, or a future
// real store). finish() marks a transaction finished. Nothing leaves the machine. Main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

/// Why a payment failed; two errors may differ in code and share their description.
struct StoreError {
  int code = 0;
  std::string localizedDescription;
  friend bool operator==(const StoreError&, const StoreError&) = default;
};

struct PaymentTransaction {
  enum class State { purchasing, purchased, failed, restored, deferred };
  std::size_t identifier = 0;
  std::string productIdentifier;
  State state = State::purchasing;
  std::optional<StoreError> error;
  bool isFinished = false;
};

class PaymentQueue {
 public:
  using Observer = std::function<void(const std::vector<PaymentTransaction>& transactions)>;

  /// The observer told of every change (one at a time; setting another replaces it).
  void setObserver(Observer observer) { observer_ = std::move(observer); }
  /// Records a purchasing transaction for the product and tells the observer.
  void add(const std::string& productIdentifier);
  /// Sets the transactions' states (matched by identifier) and tells the observer of them.
  void update(const std::vector<PaymentTransaction>& transactions);
  void finish(std::size_t identifier);

  const std::vector<PaymentTransaction>& transactions() const { return transactions_; }

 private:
  Observer observer_;
  std::vector<PaymentTransaction> transactions_;
};

}  // namespace tarn
