#include "platform/defaults/UserDefaults.h"

#include <cassert>

#include "platform/foundation/Log.h"

namespace tarn {

void UserDefaults::assertOwningThread() const {
#ifndef NDEBUG
  const std::thread::id self = std::this_thread::get_id();
  std::thread::id expected{};
  if (owner_.compare_exchange_strong(expected, self)) return;  // First call binds the store.
  assert(expected == self && "UserDefaults used from a second thread; it is main-thread only");
#endif
}

std::optional<DefaultsValue> UserDefaults::objectForKey(std::string_view key) const {
  assertOwningThread();
  return readValue(key);
}

std::optional<std::string> UserDefaults::dataForKey(std::string_view key) const {
  assertOwningThread();
  std::optional<DefaultsValue> value = readValue(key);
  if (!value || value->dataBytes() == nullptr) return std::nullopt;
  return std::move(*value->dataBytes());  // Our own copy: move the bytes out.
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
  assertOwningThread();
  std::optional<DefaultsValue> value = readValue(key);
  return value ? value->stringValue() : std::nullopt;
}

std::optional<DefaultsValue::Array> UserDefaults::arrayForKey(std::string_view key) const {
  assertOwningThread();
  std::optional<DefaultsValue> value = readValue(key);
  if (!value || value->arrayElements() == nullptr) return std::nullopt;
  return std::move(*value->arrayElements());
}

bool UserDefaults::boolForKey(std::string_view key) const {
  assertOwningThread();
  std::optional<DefaultsValue> value = readValue(key);
  return value && value->boolValue();
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
  assertOwningThread();
  std::optional<DefaultsValue> value = readValue(key);
  return value ? value->integerValue() : 0;
}

double UserDefaults::doubleForKey(std::string_view key) const {
  assertOwningThread();
  std::optional<DefaultsValue> value = readValue(key);
  return value ? value->doubleValue() : 0.0;
}

std::optional<bool> UserDefaults::optionalBool(std::string_view key) const {
  assertOwningThread();
  // Presence is the key's being in the dictionary representation; asking the backing for the one
  // key gives the same answer without reading every value.
  std::optional<DefaultsValue> value = readValue(key);
  if (!value) return std::nullopt;
  return value->boolValue();
}

std::optional<std::int64_t> UserDefaults::optionalInteger(std::string_view key) const {
  assertOwningThread();
  std::optional<DefaultsValue> value = readValue(key);
  if (!value) return std::nullopt;
  return value->integerValue();
}

bool UserDefaults::contains(std::string_view key) const {
  assertOwningThread();
  return hasValue(key);
}

UserDefaults::Dictionary UserDefaults::dictionaryRepresentation() const {
  assertOwningThread();
  return readAll();
}

std::vector<std::string> UserDefaults::allKeys() const {
  assertOwningThread();
  return readKeys();
}

void UserDefaults::setObject(std::string_view key, const DefaultsValue& value) {
  assertOwningThread();
  if (const DefaultsValue::Array* elements = value.arrayElements()) {
    setArray(key, *elements);
    return;
  }
  writeValue(key, value);
}

void UserDefaults::setData(std::string_view key, std::string_view bytes) {
  assertOwningThread();
  writeData(key, bytes);
}

void UserDefaults::setString(std::string_view key, std::string_view text) {
  assertOwningThread();
  writeValue(key, DefaultsValue::string(std::string(text)));
}

void UserDefaults::setBool(std::string_view key, bool value) {
  assertOwningThread();
  writeValue(key, DefaultsValue::boolean(value));
}

void UserDefaults::setInteger(std::string_view key, std::int64_t value) {
  assertOwningThread();
  writeValue(key, DefaultsValue::integer(value));
}

void UserDefaults::setDouble(std::string_view key, double value) {
  assertOwningThread();
  writeValue(key, DefaultsValue::real(value));
}

void UserDefaults::setArray(std::string_view key, const DefaultsValue::Array& elements) {
  assertOwningThread();
  // Both backings refuse what the stored JSON form cannot hold, so a test on the in-memory store
  // sees what the database would do.
  if (!defaultsArrayToJson(elements)) {
    log::system("UserDefaults: not storing \"" + std::string(key) +
                "\": the array holds a non-finite number or text that is not UTF-8");
    return;
  }
  writeValue(key, DefaultsValue::array(elements));
}

void UserDefaults::removeObject(std::string_view key) {
  assertOwningThread();
  erase(key);
}

void UserDefaults::writeData(std::string_view key, std::string_view bytes) {
  writeValue(key, DefaultsValue::data(std::string(bytes)));
}

}  // namespace tarn
