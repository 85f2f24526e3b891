// RecordingDefaults: an in-memory user-defaults store that writes down each transaction it is
// given, so a test can check which changes reach the disk together: one entry per transaction,
// its writes ("set <key>") and removals of present keys ("remove <key>") in key order, joined by
// ", ". Reads are not recorded. Main thread only, as every UserDefaults.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/defaults/UserDefaults.h"

namespace tarn::testing {

class RecordingDefaults final : public UserDefaults {
 public:
  std::vector<std::string> commits;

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
  std::optional<SaveFailure> commit(const Changes& changes) override {
    std::string entry;
    const auto note = [&entry](std::string_view what, std::string_view key) {
      if (!entry.empty()) entry += ", ";
      entry += std::string(what) + " " + std::string(key);
    };
    for (const auto& [key, value] : changes) {
      if (value) {
        note("set", key);
        values_.insert_or_assign(key, *value);
      } else if (auto found = values_.find(key); found != values_.end()) {
        note("remove", key);
        values_.erase(found);
      }
    }
    if (!entry.empty()) commits.push_back(std::move(entry));
    return std::nullopt;
  }

 private:
  Dictionary values_;
};

}  // namespace tarn::testing
