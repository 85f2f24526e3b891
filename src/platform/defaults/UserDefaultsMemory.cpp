#include "platform/defaults/UserDefaultsMemory.h"

namespace tarn {

std::optional<DefaultsValue> UserDefaultsMemory::readValue(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

bool UserDefaultsMemory::hasValue(std::string_view key) const { return values_.find(key) != values_.end(); }

UserDefaults::Dictionary UserDefaultsMemory::readAll() const { return values_; }

std::vector<std::string> UserDefaultsMemory::readKeys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& entry : values_) keys.push_back(entry.first);
  return keys;
}

void UserDefaultsMemory::writeValue(std::string_view key, const DefaultsValue& value) {
  if (const auto found = values_.find(key); found != values_.end()) {
    found->second = value;
    return;
  }
  values_.emplace(std::string(key), value);
}

void UserDefaultsMemory::erase(std::string_view key) {
  if (const auto found = values_.find(key); found != values_.end()) values_.erase(found);
}

}  // namespace tarn
