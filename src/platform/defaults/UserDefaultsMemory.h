// UserDefaultsMemory: a user-defaults store that lives in memory and is gone with the object. For
// tests and previews; it behaves as UserDefaultsSqlite does, minus the disk (same conversions,
// same refusal of arrays JSON cannot hold, unreadable values kept as they were written). A test
// can make it refuse every write, as a full disk would (refuseWrites). Main thread only, as every
// UserDefaults.
#pragma once

#include <optional>

#include "platform/defaults/UserDefaults.h"

namespace tarn {

class UserDefaultsMemory final : public UserDefaults {
 public:
  UserDefaultsMemory() = default;

  /// While set, every transaction fails with `failure` and changes nothing; none lets writes
  /// through again (the changes kept meanwhile go with the next write or saveUnsavedChanges).
  void refuseWrites(std::optional<SaveFailure> failure) { refusal_ = std::move(failure); }

 protected:
  std::optional<DefaultsValue> readValue(std::string_view key) const override;
  bool hasValue(std::string_view key) const override;
  Dictionary readAll() const override;
  std::vector<std::string> readKeys() const override;
  std::optional<SaveFailure> commit(const Changes& changes) override;

 private:
  Dictionary values_;
  std::optional<SaveFailure> refusal_;
};

}  // namespace tarn
