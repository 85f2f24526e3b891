/*
 * Describes, sets aside and logs values that cannot be read or encoded, for the templates in the
 * header. Setting aside only copies: the value under `key` stays until the caller replaces it.
 */
#include "model/StoredJson.h"

#include "platform/foundation/Log.h"

namespace tarn {

std::string notDataProblem(const DefaultsValue& value) {
  if (const DefaultsValue::Unreadable* row = value.unreadableRow()) return row->problem();
  return "stored as " + std::string(defaultsKindName(value.kind())) + ", not as data";
}

std::optional<std::string> setAsideUnreadable(UserDefaults& defaults, std::string_view key,
                                              std::string_view problem) {
  std::optional<DefaultsValue> value = defaults.storedValue(key);
  if (!value) return std::nullopt;
  const std::string base = std::string(key) + std::string(kUnreadableSuffix);
  std::string asideKey = base;
  for (int attempt = 2;; ++attempt) {
    std::optional<DefaultsValue> existing = defaults.storedValue(asideKey);
    if (!existing) break;
    // With A under the plain suffix and B under ".2", setting B aside again ends here at ".2",
    // while a new C goes on to ".3".
    if (*existing == *value) return asideKey;  // Already kept: nothing more to save.
    asideKey = base + "." + std::to_string(attempt);
  }
  defaults.setObject(asideKey, *value);
  log::console(std::string(key) + ": kept the unreadable stored value under " + asideKey + " (" +
               std::string(problem) + ")");
  return asideKey;
}

void logUnencodable(std::string_view key, const JsonError& error) {
  log::console(std::string(key) + ": not saved: " + error.description());
}

}  // namespace tarn
