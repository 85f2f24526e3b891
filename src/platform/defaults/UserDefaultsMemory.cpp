/*
 * Answers every read from one map ordered by key, which commit() alone changes; unreadable values
 * stay in that map, but only readValue() hands them out.
 */
#include "platform/defaults/UserDefaultsMemory.h"

namespace tarn {

std::optional<DefaultsValue> UserDefaultsMemory::readValue(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

bool UserDefaultsMemory::hasValue(std::string_view key) const {
  const auto found = values_.find(key);
  return found != values_.end() && !found->second.isUnreadable();
}

UserDefaults::Dictionary UserDefaultsMemory::readAll() const {
  Dictionary readable;
  for (const auto& [key, value] : values_) {
    if (!value.isUnreadable()) readable.emplace(key, value);
  }
  return readable;
}

std::vector<std::string> UserDefaultsMemory::readKeys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  // The map already runs in ascending byte order, which callers are promised, so no sort follows.
  for (const auto& [key, value] : values_) {
    if (!value.isUnreadable()) keys.push_back(key);
  }
  return keys;
}

std::optional<SaveFailure> UserDefaultsMemory::commit(const Changes& changes) {
  // Tested before the first change, so a refused transaction leaves the map untouched rather than
  // half written.
  if (refusal_) return refusal_;
  for (const auto& [key, value] : changes) {
    if (value) {
      values_.insert_or_assign(key, *value);
    } else if (const auto found = values_.find(key); found != values_.end()) {
      // Removing a key that is not there counts as success.
      values_.erase(found);
    }
  }
  return std::nullopt;
}

}  // namespace tarn
