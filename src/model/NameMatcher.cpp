#include "model/NameMatcher.h"

#include "platform/foundation/Text.h"

namespace tarn {

bool NameMatcher::isAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool NameMatcher::matches(std::string_view candidate) {
  if (candidate == name_) return true;
  // ASCII text is its own canonical form: different bytes are different names.
  if (isAscii_ && isAscii(candidate)) return false;
  auto known = answers_.find(candidate);
  if (known != answers_.end()) return known->second;
  const bool same = text::canonicallyEqual(candidate, name_);
  answers_.emplace(std::string(candidate), same);
  return same;
}

}  // namespace tarn
