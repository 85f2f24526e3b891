/*
 * Keeps changes in memory until the backing accepts them, and answers reads as if they were
 * already stored. Each accepted setter or removal goes through stage() into held_, and write()
 * hands all of held_ to commit(), at once or when the outermost batch ends. Reads consult held_
 * before the backing's readValue(), hasValue(), readAll() and readKeys(). A failed commit leaves
 * held_ untouched and sets failure_, so the next write tries the same changes again together with
 * newer ones.
 */
#include "platform/defaults/UserDefaults.h"

#include <algorithm>
#include <cassert>
#include <set>
#include <utility>

#include "platform/foundation/Log.h"

namespace tarn {

void UserDefaults::assertOwningThread() const {
#ifndef NDEBUG
  const std::thread::id self = std::this_thread::get_id();
  // A default id stands for no thread, so the exchange succeeds only while the store is unbound.
  // When it fails it loads the current owner into expected, which is what the assert compares.
  // With NDEBUG defined the whole check disappears.
  std::thread::id expected{};
  if (owner_.compare_exchange_strong(expected, self)) return;  // First call binds the store.
  assert(expected == self && "UserDefaults used from a second thread; it is main-thread only");
#endif
}

// The result has three states: null means no pending change, a pointer to an empty optional means
// a pending removal, and otherwise it points to the pending value. Use it before held_ changes
// again.
const std::optional<DefaultsValue>* UserDefaults::heldChange(std::string_view key) const {
  const auto found = held_.find(key);
  return found == held_.end() ? nullptr : &found->second;
}

std::optional<DefaultsValue> UserDefaults::storedValue(std::string_view key) const {
  assertOwningThread();
  // A pending removal must return here as empty; going on to readValue() could bring back the
  // value that is still stored.
  if (const std::optional<DefaultsValue>* held = heldChange(key)) return *held;
  return readValue(key);
}

std::optional<DefaultsValue> UserDefaults::objectForKey(std::string_view key) const {
  std::optional<DefaultsValue> value = storedValue(key);
  // Hides unreadable rows from the typed getters, which all start here; storedValue() still
  // returns them.
  if (value && value->isUnreadable()) return std::nullopt;
  return value;
}

std::optional<std::string> UserDefaults::dataForKey(std::string_view key) const {
  std::optional<DefaultsValue> value = objectForKey(key);
  if (!value || value->dataBytes() == nullptr) return std::nullopt;
  return std::move(*value->dataBytes());  // Our own copy: move the bytes out.
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
  std::optional<DefaultsValue> value = objectForKey(key);
  return value ? value->stringValue() : std::nullopt;
}

std::optional<DefaultsValue::Array> UserDefaults::arrayForKey(std::string_view key) const {
  std::optional<DefaultsValue> value = objectForKey(key);
  if (!value || value->arrayElements() == nullptr) return std::nullopt;
  return std::move(*value->arrayElements());
}

bool UserDefaults::boolForKey(std::string_view key) const {
  std::optional<DefaultsValue> value = objectForKey(key);
  return value && value->boolValue();
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
  std::optional<DefaultsValue> value = objectForKey(key);
  return value ? value->integerValue() : 0;
}

double UserDefaults::doubleForKey(std::string_view key) const {
  std::optional<DefaultsValue> value = objectForKey(key);
  return value ? value->doubleValue() : 0.0;
}

std::optional<bool> UserDefaults::optionalBool(std::string_view key) const {
  // Presence is the key's being in the dictionary representation; asking for the one key gives
  // the same answer without reading every value.
  std::optional<DefaultsValue> value = objectForKey(key);
  // Tells a missing key from a stored false, which boolForKey() reports alike.
  if (!value) return std::nullopt;
  return value->boolValue();
}

std::optional<std::int64_t> UserDefaults::optionalInteger(std::string_view key) const {
  std::optional<DefaultsValue> value = objectForKey(key);
  if (!value) return std::nullopt;
  return value->integerValue();
}

bool UserDefaults::contains(std::string_view key) const {
  assertOwningThread();
  if (const std::optional<DefaultsValue>* held = heldChange(key)) {
    return held->has_value() && !(*held)->isUnreadable();
  }
  return hasValue(key);
}

UserDefaults::Dictionary UserDefaults::dictionaryRepresentation() const {
  assertOwningThread();
  Dictionary values = readAll();
  for (const auto& [key, value] : held_) {
    if (value && !value->isUnreadable()) {
      // Pending changes are laid over the stored ones: with a=1 and b=2 stored, a=5 held and b's
      // removal held, the result is a=5 alone.
      values.insert_or_assign(key, *value);
    } else if (const auto found = values.find(key); found != values.end()) {
      values.erase(found);
    }
  }
  return values;
}

std::vector<std::string> UserDefaults::allKeys() const {
  assertOwningThread();
  // With nothing pending the backing's own order is kept; otherwise the set below removes
  // duplicates and the keys come out sorted.
  if (held_.empty()) return readKeys();
  std::set<std::string, std::less<>> keys;
  for (std::string& key : readKeys()) keys.insert(std::move(key));
  for (const auto& [key, value] : held_) {
    if (value && !value->isUnreadable()) {
      keys.insert(key);
    } else if (const auto found = keys.find(key); found != keys.end()) {
      keys.erase(found);
    }
  }
  return std::vector<std::string>(keys.begin(), keys.end());
}

void UserDefaults::setObject(std::string_view key, const DefaultsValue& value) {
  assertOwningThread();
  if (const DefaultsValue::Array* elements = value.arrayElements()) {
    // Arrays take this route so that the JSON check in setArray() also covers values passed in
    // whole.
    setArray(key, *elements);
    return;
  }
  stage(key, value);
}

void UserDefaults::setData(std::string_view key, std::string_view bytes) {
  assertOwningThread();
  stage(key, DefaultsValue::data(std::string(bytes)));
}

void UserDefaults::setDataChangingBytes(std::string_view key, std::string_view bytes, std::size_t offset,
                                        std::size_t length) {
  assertOwningThread();
  // Comparing length with the remaining size avoids an overflow in offset + length, and the first
  // test keeps the subtraction from wrapping. With 10 bytes, offset 8 and length 3, 3 exceeds the
  // remaining 2 and the whole value counts as changed.
  if (offset > bytes.size() || length > bytes.size() - offset) {
    stage(key, DefaultsValue::data(std::string(bytes)));  // Not a range of the value: all of it.
    return;
  }
  stage(key, DefaultsValue::data(std::string(bytes)), ChangedBytes{offset, length});
}

// Ranges exist only beside a held change. None means that no range is known, so a held value has
// to be taken as changed throughout.
std::optional<UserDefaults::ChangedBytes> UserDefaults::changedBytes(std::string_view key) const {
  const auto found = changedBytes_.find(key);
  if (found == changedBytes_.end()) return std::nullopt;
  return found->second;
}

void UserDefaults::setString(std::string_view key, std::string_view text) {
  assertOwningThread();
  stage(key, DefaultsValue::string(std::string(text)));
}

void UserDefaults::setBool(std::string_view key, bool value) {
  assertOwningThread();
  stage(key, DefaultsValue::boolean(value));
}

void UserDefaults::setInteger(std::string_view key, std::int64_t value) {
  assertOwningThread();
  stage(key, DefaultsValue::integer(value));
}

void UserDefaults::setDouble(std::string_view key, double value) {
  assertOwningThread();
  stage(key, DefaultsValue::real(value));
}

void UserDefaults::setArray(std::string_view key, const DefaultsValue::Array& elements) {
  assertOwningThread();
  // Both backings refuse what the stored JSON form cannot hold, so a test on the in-memory store
  // sees what the database would do.
  if (!defaultsArrayToJson(elements)) {
    log::system("UserDefaults: not storing \"" + std::string(key) +
                "\": the array holds a non-finite number or text that is not UTF-8");
    // A refused array changes nothing: the earlier value, stored or held, stays in force.
    return;
  }
  stage(key, DefaultsValue::array(elements));
}

void UserDefaults::removeObject(std::string_view key) {
  assertOwningThread();
  stage(key, std::nullopt);
}

// Saving

void UserDefaults::stage(std::string_view key, std::optional<DefaultsValue> value,
                         std::optional<ChangedBytes> changed) {
  // Both lookups come before any change, since the merge needs the old range and the old entry
  // together.
  const auto heldChange = held_.find(key);
  const auto heldBytes = changedBytes_.find(key);
  if (changed && heldChange != held_.end()) {
    // A change of a change not yet written: both alter the stored value, so their bytes
    // together; a held whole value stays whole.
    if (heldBytes == changedBytes_.end()) {
      // The held entry has no range, being a whole value or a removal, so a partial range would
      // understate what differs from the stored value.
      changed.reset();
    } else {
      const std::size_t begin = std::min(changed->offset, heldBytes->second.offset);
      const std::size_t end = std::max(changed->offset + changed->length,
                                        heldBytes->second.offset + heldBytes->second.length);
      // The merged range also spans any gap: a held offset 10, length 5 and a new offset 2, length
      // 3 give begin 2 and end 15, so length 13.
      changed = ChangedBytes{begin, end - begin};
    }
  }
  if (heldChange != held_.end()) {
    // One entry per key, so the latest value wins and intermediate ones in a batch never reach
    // commit().
    heldChange->second = std::move(value);
  } else {
    held_.emplace(std::string(key), std::move(value));
  }
  if (changed) {
    changedBytes_.insert_or_assign(std::string(key), *changed);
  } else if (heldBytes != changedBytes_.end()) {
    // A whole value or removal replaces the partial change, and a range left behind would describe
    // bytes of the older value.
    changedBytes_.erase(heldBytes);
  }
  if (batchDepth_ == 0) write();
}

void UserDefaults::write() {
  if (held_.empty()) return;
  // An empty result means success. The ranges in changedBytes_ must still be in place during this
  // call, so they are cleared only afterwards.
  std::optional<SaveFailure> failure = commit(held_);
  if (!failure) {
    const std::size_t saved = held_.size();
    held_.clear();
    changedBytes_.clear();
    // An ordinary save ends here, without a log line or a call to the observer; only a save that
    // ends a failure goes on.
    if (!failure_) return;
    failure_.reset();
    const std::string line = "UserDefaults: saved the " + std::to_string(saved) +
                             " change(s) that were kept in memory";
    log::console(line);
    log::system(line);
  } else if (failure_ != failure) {  // Still failing for the same reason: logged already.
    // A different cause or reason replaces the old failure and is logged. An identical one skips
    // this branch but still reaches the observer below.
    failure_ = std::move(failure);
    const std::string line = "UserDefaults: could not save " + std::to_string(held_.size()) +
                             " change(s): " + failure_->reason +
                             "; they are kept in memory until they can be saved";
    log::console(line);
    log::system(line);
  }
  // The observer is called through a copy, so it may replace healthObserver_ while it runs. It
  // comes last so that it sees the updated failure_ and held_.
  if (std::function<void()> observer = healthObserver_) observer();
}

bool UserDefaults::hasUnsavedChanges() const {
  assertOwningThread();
  // Reports a failed save, not merely pending changes: those held by an open batch do not count
  // until a write has failed.
  return failure_.has_value();
}

std::size_t UserDefaults::unsavedChangeCount() const {
  assertOwningThread();
  return failure_ ? held_.size() : 0;
}

bool UserDefaults::saveUnsavedChanges() {
  assertOwningThread();
  // Inside a batch nothing is written, so the result then reflects the last attempt made before.
  if (batchDepth_ == 0) write();
  return !failure_.has_value();
}

void UserDefaults::setSaveHealthObserver(std::function<void()> observer) {
  assertOwningThread();
  healthObserver_ = std::move(observer);
}

void UserDefaults::endBatch() {
  assert(batchDepth_ > 0 && "a batch ended twice");
  // Batches nest by counting, and only the end of the outermost one writes.
  if (--batchDepth_ == 0) write();
}

// Keeps a pointer to the store, which must outlive the batch.
UserDefaults::Batch::Batch(UserDefaults& defaults) : defaults_(&defaults) {
  defaults.assertOwningThread();
  ++defaults.batchDepth_;
}

// Leaving the scope commits as well, even through an exception; there is no way to roll a batch
// back.
UserDefaults::Batch::~Batch() { commit(); }

void UserDefaults::Batch::commit() {
  if (defaults_ == nullptr) return;
  // The pointer is cleared before endBatch() runs, so the destructor after an explicit commit()
  // finds null and does not lower the depth twice.
  std::exchange(defaults_, nullptr)->endBatch();
}

}  // namespace tarn
