// StoreCatalog: the local stand-in for the app store's product requests. A request asks for a
// set of product identifiers and is answered, later, on the main queue, with the products of the
// catalog's table that carry one of them, in the table's order (unknown identifiers are left
// out). Nothing leaves the machine. The default catalog holds the program's tip products; tests
// build their own. Main thread.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/store/StoreProduct.h"

namespace tarn {

class StoreCatalog {
 public:
  using Answer = std::function<void(std::vector<StoreProduct> products)>;

  explicit StoreCatalog(std::vector<StoreProduct> products) : products_(std::move(products)) {}

  /// The program's table: three tips.
  static const StoreCatalog& standard();

  /// Posts `answer` with the known products among `identifiers` to the main queue.
  void requestProducts(const std::set<std::string>& identifiers, Answer answer) const;
  /// The identifier sets of every request made, in order (what a test checks).
  const std::vector<std::set<std::string>>& requests() const { return requests_; }

 private:
  std::vector<StoreProduct> products_;
  mutable std::vector<std::set<std::string>> requests_;
};

}  // namespace tarn
