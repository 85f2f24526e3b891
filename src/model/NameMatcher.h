// NameMatcher: tells, for many names in a row, whether each is the same name as one given name
// (canonical equivalence, as names compare everywhere). History queries test every event's name
// against an item's; comparing the canonical forms each time is slow, so the answer for each
// distinct spelling is remembered, and names equal byte for byte, or both plain ASCII, are
// decided without normalising. Used within one query, on one thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarn {

class NameMatcher {
 public:
  explicit NameMatcher(std::string_view name) : name_(name), isAscii_(isAscii(name)) {}

  /// True when `candidate` is canonically equivalent to the matcher's name.
  bool matches(std::string_view candidate);

  static bool isAscii(std::string_view text);

 private:
  std::string name_;
  bool isAscii_;
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  std::unordered_map<std::string, bool, Hash, std::equal_to<>> answers_;
};

}  // namespace tarn
