// StoreProduct: one product the local store knows: its identifier, localized title and
// description, its price as decimal text ("0.99") and the currency symbol of its price locale
// (none for a locale without one). The local stand-in for the app store's products: no network,
// the products come from a table compiled into the program (StoreCatalog). A plain value; any
// thread.
#pragma once

#include <optional>
#include <string>

namespace tarn {

struct StoreProduct {
  std::string productIdentifier;
  std::string localizedTitle;
  std::string localizedDescription;
  std::string price;  // a plain decimal number
  std::optional<std::string> currencySymbol;

  /// The currency symbol (nothing when there is none) followed directly by the price: "$0.99".
  std::string priceText() const { return currencySymbol.value_or("") + price; }

  friend bool operator==(const StoreProduct&, const StoreProduct&) = default;
};

}  // namespace tarn
