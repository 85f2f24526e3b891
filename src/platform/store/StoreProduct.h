// StoreProduct: one product the local store knows: its identifier, localized title and
// description, its price as decimal text ("2.50"), and the locale and currency of that price
// ("en_US", "USD"; no currency for a locale that has none). The local stand-in for the app
// store's products: no network, the products come from a table compiled into the program
// (StoreCatalog). A plain value; any thread.
#pragma once

#include <optional>
#include <string>

namespace tarn {

struct StoreProduct {
  std::string productIdentifier;
  std::string localizedTitle;
  std::string localizedDescription;
  std::string price;                        // a plain decimal number
  std::string priceLocale;                  // an ICU locale identifier
  std::optional<std::string> currencyCode;  // ISO 4217

  /// The price as a currency amount of the price locale ("$2.50" for "2.5" in en_US and USD,
  /// "2,50 €" in de_DE and EUR). Without a currency, or when the price is no decimal number or
  /// the code no currency ICU knows, the bare price text as it stands ("2.5").
  std::string priceText() const;

  friend bool operator==(const StoreProduct&, const StoreProduct&) = default;
};

}  // namespace tarn
