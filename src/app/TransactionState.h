// TransactionState: how far the tip jar's purchase has come: idle, inProgress, completed, or
// failed with the store's error. Two failed states are equal when their errors' descriptions are
// equal texts, whatever else differs. A plain value; any thread.
#pragma once

#include <variant>

#include "platform/store/PaymentQueue.h"

namespace tarn {

struct TransactionState {
  struct Idle {};
  struct InProgress {};
  struct Completed {};
  struct Failed {
    StoreError error;
  };

  std::variant<Idle, InProgress, Completed, Failed> value;

  static TransactionState idle() { return {Idle{}}; }
  static TransactionState inProgress() { return {InProgress{}}; }
  static TransactionState completed() { return {Completed{}}; }
  static TransactionState failed(StoreError error) { return {Failed{std::move(error)}}; }

  bool isCompleted() const { return std::holds_alternative<Completed>(value); }

  friend bool operator==(const TransactionState& a, const TransactionState& b) {
    if (a.value.index() != b.value.index()) return false;
    const auto* failedA = std::get_if<Failed>(&a.value);
    const auto* failedB = std::get_if<Failed>(&b.value);
    return failedA == nullptr || failedA->error.localizedDescription == failedB->error.localizedDescription;
  }
};

}  // namespace tarn
