/*
 * Formats the price through ICU and falls back to the bare price text when a step reports failure.
 */
#include "platform/store/StoreProduct.h"

#include <unicode/currunit.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

namespace tarn {

std::string StoreProduct::priceText() const {
  if (!currencyCode) return price;
  UErrorCode status = U_ZERO_ERROR;
  const icu::CurrencyUnit currency(icu::StringPiece(*currencyCode), status);
  if (U_FAILURE(status)) return price;
  // The price goes in as decimal text, never through a double, so no binary rounding can alter its
  // digits.
  const icu::UnicodeString text = icu::number::NumberFormatter::withLocale(icu::Locale(priceLocale.c_str()))
                                      .unit(currency)
                                      .formatDecimal(icu::StringPiece(price), status)
                                      .toString(status);
  if (U_FAILURE(status)) return price;
  std::string result;
  text.toUTF8String(result);
  return result;
}

}  // namespace tarn
