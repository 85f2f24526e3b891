#include "platform/json/JsonPath.h"

#include <cctype>

namespace tarn {
namespace {

bool isPlainIdentifier(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    const auto byte = static_cast<unsigned char>(c);
    if (!(std::isalnum(byte) || c == '_')) return false;
  }
  return true;
}

}  // namespace

std::string JsonPath::string() const {
  std::string out;
  append(out);
  return out;
}

void JsonPath::append(std::string& out) const {
  if (parent_ == nullptr) return;
  parent_->append(out);
  if (isIndex_) {
    out += '[';
    out += std::to_string(index_);
    out += ']';
    return;
  }
  if (isPlainIdentifier(key_)) {
    if (!out.empty()) out += '.';
    out += key_;
    return;
  }
  // Quote odd keys, escaping what would make the text ambiguous; bytes outside printable ASCII
  // are shown as \xNN so the path stays printable wherever it is logged.
  out += "[\"";
  for (char c : key_) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  out += "\"]";
}

}  // namespace tarn
