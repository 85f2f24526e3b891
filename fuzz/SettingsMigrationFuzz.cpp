// Fuzz target: an item's settings as older and newer versions stored them. The input fills a
// store with any values of any kind under the item's thirteen legacy keys and its settings
// record, then the settings are resolved as the practice screen resolves them. Whatever is
// stored: no crash; resolving again gives the same settings (the migration happens once); after
// a migration the legacy keys are gone and the record holds what was resolved; and no value
// vanishes or changes without a copy kept aside, except the legacy keys a migration consumed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "FuzzInput.h"
#include "model/Exercise.h"
#include "model/ExerciseSettingsStorage.h"
#include "model/LegacyExerciseSettings.h"
#include "platform/defaults/UserDefaultsMemory.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Uuid.h"
#include "platform/json/JsonCoding.h"

namespace {

using namespace tarn;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

DefaultsValue fuzzedValue(fuzz::FuzzInput& input) {
  switch (input.choice(6)) {
    case 0: return DefaultsValue::data(input.bytes());
    case 1: return DefaultsValue::string(input.bytes());
    case 2: return DefaultsValue::integer(input.choice(3) == 0 ? input.integer() : input.byte());
    case 3: return DefaultsValue::real(input.real());
    case 4: return DefaultsValue::boolean(input.byte() % 2 == 1);
    default: {
      DefaultsValue::Array elements;
      for (std::size_t n = input.choice(6); n > 0; --n) {
        switch (input.choice(4)) {
          case 0: elements.emplace_back(input.byte() % 2 == 1); break;
          case 1: elements.emplace_back(static_cast<std::int64_t>(input.byte())); break;
          case 2: elements.emplace_back(input.real()); break;
          default: elements.emplace_back(input.bytes()); break;
        }
      }
      return DefaultsValue::array(std::move(elements));
    }
  }
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Equality that holds for an unchanged NaN too.
bool sameDouble(double a, double b) { return a == b || (a != a && b != b); }
bool sameElement(const DefaultsValue::Element& a, const DefaultsValue::Element& b) {
  if (a.index() != b.index()) return false;
  if (const double* x = std::get_if<double>(&a)) return sameDouble(*x, std::get<double>(b));
  return a == b;
}
bool sameValue(const DefaultsValue& a, const DefaultsValue& b) {
  if (a.kind() != b.kind()) return false;
  if (a.kind() == DefaultsValue::Kind::real) return sameDouble(a.doubleValue(), b.doubleValue());
  if (a.kind() != DefaultsValue::Kind::array) return a == b;
  const DefaultsValue::Array& x = *a.arrayElements();
  const DefaultsValue::Array& y = *b.arrayElements();
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!sameElement(x[i], y[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  LogCapture quiet;  // the program's log lines are kept here, not printed
  const Exercise item{"Scales", *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")};
  const std::string uuid = item.id.string();
  const std::string recordKey = exerciseSettingsKey(item);

  UserDefaultsMemory defaults;
  for (std::size_t n = input.choice(20); n > 0 && !input.isEmpty(); --n) {
    const std::size_t which = input.choice(kLegacySettingsSuffixes.size() + 1);
    const std::string key = which < kLegacySettingsSuffixes.size() ? uuid + std::string(kLegacySettingsSuffixes[which]) : recordKey;
    defaults.setObject(key, fuzzedValue(input));
  }
  const UserDefaults::Dictionary before = defaults.dictionaryRepresentation();
  const bool hasLegacy = defaults.contains(uuid + ".Tempo");

  const ExerciseSettings resolved = resolvedExerciseSettings(defaults, item);
  if (!(resolvedExerciseSettings(defaults, item) == resolved)) fail("resolving the settings twice gave different settings");
  if (hasLegacy) {
    for (std::string_view suffix : kLegacySettingsSuffixes) {
      if (defaults.contains(uuid + std::string(suffix))) fail("a legacy key stayed after its migration");
    }
    const std::optional<ExerciseSettings> stored = exerciseSettings(defaults, item);
    if (!stored || !(*stored == resolved)) fail("the migrated settings were not stored");
  }

  const UserDefaults::Dictionary after = defaults.dictionaryRepresentation();
  for (const auto& [key, value] : before) {
    const auto now = after.find(key);
    if (now != after.end() && sameValue(now->second, value)) continue;
    const bool isLegacy = startsWith(key, uuid + ".") && key != recordKey;
    if (hasLegacy && isLegacy) continue;  // consumed by the migration
    // A replaced record is fine when it was readable; an unreadable one must be kept aside.
    if (key == recordKey && value.dataBytes() && decodeJsonText<ExerciseSettings>(*value.dataBytes())) continue;
    bool keptAside = false;
    for (const auto& [otherKey, otherValue] : after) {
      if (startsWith(otherKey, key + ".unreadable") && sameValue(otherValue, value)) keptAside = true;
    }
    if (!keptAside) fail("a stored value vanished or changed without a copy kept aside");
  }
  return 0;
}
