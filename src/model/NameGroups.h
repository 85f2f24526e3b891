// NameGroups: sorts the names of many events into groups of one name each (canonical
// equivalence), fast: the history's grouping and per-name totals ask it for every event. Each
// distinct spelling is normalised once; later events of a spelling find its group in an open
// addressing table hashed on the length and the first and last eight bytes, and a run of events
// of one spelling costs one comparison each. For the few names of a history that is far less per
// event than a general hash map. Private to src/model; one thread, within one computation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Text.h"

namespace tarn {

class NameGroups {
 public:
  struct Group {
    /// The NFC form, by which groups compare and order.
    std::string canonical;
    /// The spelling of the group's first name.
    std::string name;
  };

  /// The group of `spelling`: a new one, named `spelling`, for a name not met before.
  /// Requires: `spelling`'s bytes outlive this object (they are an event's name).
  std::uint32_t groupOf(std::string_view spelling) {
    if (hasLast_ && spelling == lastSpelling_) return lastGroup_;
    std::uint32_t group = bySpelling_.find(spelling);
    if (group == SpellingTable::kNone) {
      std::string canonical = text::nfc(spelling);
      auto [entry, isNew] = byCanonical_.try_emplace(canonical, static_cast<std::uint32_t>(groups_.size()));
      if (isNew) groups_.push_back(Group{std::move(canonical), std::string(spelling)});
      group = entry->second;
      bySpelling_.insert(spelling, group);
    }
    hasLast_ = true;
    lastSpelling_ = spelling;
    lastGroup_ = group;
    return group;
  }

  const std::vector<Group>& groups() const { return groups_; }

  /// The group numbers in the order of their canonical forms' code points (UTF-8 byte order is
  /// code point order, so plain comparison gives it).
  std::vector<std::uint32_t> canonicalOrder() const {
    std::vector<std::uint32_t> order(groups_.size());
    for (std::uint32_t group = 0; group < order.size(); ++group) order[group] = group;
    std::sort(order.begin(), order.end(),
              [this](std::uint32_t a, std::uint32_t b) { return groups_[a].canonical < groups_[b].canonical; });
    return order;
  }

 private:
  class SpellingTable {
   public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    std::uint32_t find(std::string_view spelling) const {
      if (slots_.empty()) return kNone;
      for (std::size_t slot = hash(spelling) & mask();; slot = (slot + 1) & mask()) {
        const Slot& entry = slots_[slot];
        if (entry.group == kNone) return kNone;
        if (entry.spelling == spelling) return entry.group;
      }
    }
    /// Requires: `spelling` is not in the table and outlives it.
    void insert(std::string_view spelling, std::uint32_t group) {
      if ((count_ + 1) * 2 > slots_.size()) grow();
      place(spelling, group);
      ++count_;
    }

   private:
    struct Slot {
      std::string_view spelling;
      std::uint32_t group = kNone;
    };

    static std::size_t hash(std::string_view text) {
      std::uint64_t head = 0;
      std::uint64_t tail = 0;
      std::memcpy(&head, text.data(), std::min<std::size_t>(text.size(), 8));
      if (text.size() > 8) {
        const std::size_t length = std::min<std::size_t>(text.size() - 8, 8);
        std::memcpy(&tail, text.data() + text.size() - length, length);
      }
      const std::uint64_t value = (head * 0x9E3779B97F4A7C15ULL) ^ (tail * 0xC2B2AE3D27D4EB4FULL) ^ text.size();
      return static_cast<std::size_t>(value ^ (value >> 29));
    }
    std::size_t mask() const { return slots_.size() - 1; }
    void place(std::string_view spelling, std::uint32_t group) {
      std::size_t slot = hash(spelling) & mask();
      while (slots_[slot].group != kNone) slot = (slot + 1) & mask();
      slots_[slot] = Slot{spelling, group};
    }
    void grow() {
      std::vector<Slot> old = std::move(slots_);
      slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
      for (const Slot& entry : old) {
        if (entry.group != kNone) place(entry.spelling, entry.group);
      }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
  };

  std::vector<Group> groups_;
  SpellingTable bySpelling_;
  std::unordered_map<std::string, std::uint32_t> byCanonical_;
  bool hasLast_ = false;
  std::string_view lastSpelling_;
  std::uint32_t lastGroup_ = 0;
};

}  // namespace tarn
