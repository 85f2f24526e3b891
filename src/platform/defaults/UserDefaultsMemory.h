// UserDefaultsMemory: a user-defaults store that lives in memory and is gone with the object. For
// tests and previews; it behaves as UserDefaultsSqlite does, minus the disk (same conversions,
// same refusal of arrays JSON cannot hold). Main thread only, as every UserDefaults.
#pragma once

#include "platform/defaults/UserDefaults.h"

namespace tarn {

class UserDefaultsMemory final : public UserDefaults {
 public:
  UserDefaultsMemory() = default;

 protected:
  std::optional<DefaultsValue> readValue(std::string_view key) const override;
  bool hasValue(std::string_view key) const override;
  Dictionary readAll() const override;
  std::vector<std::string> readKeys() const override;
  void writeValue(std::string_view key, const DefaultsValue& value) override;
  void erase(std::string_view key) override;

 private:
  Dictionary values_;
};

}  // namespace tarn
