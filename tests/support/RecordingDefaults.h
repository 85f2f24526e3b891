// RecordingDefaults: an in-memory user-defaults store that writes down, in order, each write
// ("set <key>") and each removal of a present key ("remove <key>"), so a test can check that a
// new value is stored before the old one goes. Reads are not recorded. Main thread only, as every
// UserDefaults.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/defaults/UserDefaults.h"

namespace tarn::testing {

class RecordingDefaults final : public UserDefaults {
 public:
  std::vector<std::string> operations;

 protected:
  std::optional<DefaultsValue> readValue(std::string_view key) const override {
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }
  bool hasValue(std::string_view key) const override { return values_.find(key) != values_.end(); }
  Dictionary readAll() const override { return values_; }
  std::vector<std::string> readKeys() const override {
    std::vector<std::string> keys;
    for (const auto& entry : values_) keys.push_back(entry.first);
    return keys;
  }
  void writeValue(std::string_view key, const DefaultsValue& value) override {
    operations.push_back("set " + std::string(key));
    values_.insert_or_assign(std::string(key), value);
  }
  void erase(std::string_view key) override {
    if (auto found = values_.find(key); found != values_.end()) {
      operations.push_back("remove " + std::string(key));
      values_.erase(found);
    }
  }

 private:
  Dictionary values_;
};

}  // namespace tarn::testing
