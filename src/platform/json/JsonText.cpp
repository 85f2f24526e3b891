/*
 * Turns JSON bytes into a Json tree and back, and renders single values for error texts. Reading
 * scans the raw bytes for NULs and nesting depth first, then runs the nlohmann parser and converts
 * its exceptions into a JsonError. Writing walks the tree recursively, appending to one string,
 * and stops at the first value that has no JSON form. The writer and the error descriptions share
 * one routine for floating-point text, so a number in an error looks as it would when stored.
 */
#include "platform/json/JsonText.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>

namespace tarn {
namespace {

// Bounds the writer's recursion. The root is at depth 0, so a container at depth 255 is still
// written and one at depth 256 is refused.
constexpr std::size_t kMaxWriteDepth = 256;
// Counted in source bytes, before escaping: 40 control bytes are shown as 160 characters.
constexpr std::size_t kMaxDescribedBytes = 40;

// Position of the first byte of an ill-formed UTF-8 sequence, or npos. Rejects overlong forms,
// surrogates and code points above U+10FFFF, as RFC 3629 does.
std::size_t firstInvalidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // `low` and `high` narrow only the second byte, which is where overlong forms, surrogates and
    // too-large code points show; later bytes take the full 80..BF range.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead == 0xE0) {
      length = 3;
      // E0 A0 80 is U+0800, the first code point that needs three bytes; a smaller second byte
      // would be overlong.
      low = 0xA0;
    } else if (lead == 0xED) {
      length = 3;
      // ED 9F BF is U+D7FF; from ED A0 on the surrogates begin. This case must be tested before
      // the E1..EF range, which includes ED.
      high = 0x9F;
    } else if (lead >= 0xE1 && lead <= 0xEF) {
      length = 3;
    } else if (lead == 0xF0) {
      length = 4;
      // F0 90 80 80 is U+10000, the first code point that needs four bytes.
      low = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
      length = 4;
    } else if (lead == 0xF4) {
      length = 4;
      // F4 8F BF BF is U+10FFFF, the last code point.
      high = 0x8F;
    } else {
      // A continuation byte without a lead (80..BF), C0 or C1 (always overlong), or F5..FF.
      return i;
    }
    // A sequence cut off by the end of the text is reported at its lead byte. This test has to
    // precede the reads of the bytes after it.
    if (i + length > size) return i;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return i;
    for (std::size_t k = 2; k < length; ++k) {
      if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

void appendHexByte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xf];
}

// Makes outside text safe to show: printable ASCII stays, everything else becomes \xNN.
std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      appendHexByte(out, byte);
    }
  }
  return out;
}

}  // namespace

// The result is true or an error, never false. Passing says nothing about the syntax.
JsonResult<bool> checkJsonTextBounds(std::string_view text, JsonLimits limits) {
  // The parser takes a NUL for the end of its input, so "[]" followed by a NUL and anything at
  // all would read as "[]"; JSON has no place for a raw NUL, in a string or out of one.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    return JsonError{"", "invalid JSON: a NUL byte at byte " + std::to_string(nul)};
  }
  // Nesting, so that no walker ever meets a document deeper than the limit. Brackets inside
  // strings do not count; the parser itself judges everything else.
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // A backslash as the very last byte moves `i` past the end, which just ends the loop.
        ++i;  // The escaped character cannot end the string.
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        // Counted before comparing, so with a limit of 2 the text "[[[" fails at byte 2.
        if (++depth > limits.maxDepth) {
          return JsonError{"", "nesting deeper than " + std::to_string(limits.maxDepth) +
                                   " levels at byte " + std::to_string(i)};
        }
        break;
      case ']':
      case '}':
        // An unmatched closer must not wrap the unsigned count; rejecting it is left to the
        // parser.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

namespace {

std::string parserMessage(const std::exception& error) {
  // nlohmann prefixes "[json.exception.parse_error.101] "; the rest is the useful part.
  std::string_view what = error.what();
  if (!what.empty() && what.front() == '[') {
    if (const auto end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  // The parser's message can quote bytes of the input, hence the escaping.
  return "invalid JSON: " + printable(what);
}

// Appends to the caller's string as it goes, so after a failure that string holds a partial
// document and has to be discarded, as writeJsonText does.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  // `depth` is the number of containers around `json`; `path` is turned into text only when an
  // error is made.
  JsonResult<bool> write(const Json& json, const JsonPath& path, std::size_t depth) {
    switch (json.type()) {
      case Json::value_t::null:
        out_ += "null";
        return true;
      case Json::value_t::boolean:
        out_ += json.get_ref<const Json::boolean_t&>() ? "true" : "false";
        return true;
      case Json::value_t::number_integer:
        appendInteger(json.get_ref<const Json::number_integer_t&>());
        return true;
      case Json::value_t::number_unsigned:
        appendInteger(json.get_ref<const Json::number_unsigned_t&>());
        return true;
      case Json::value_t::number_float: {
        const double value = json.get_ref<const Json::number_float_t&>();
        if (!std::isfinite(value)) {
          return JsonError::at(path, std::string("non-finite number ") +
                                         (std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf") +
                                         " has no JSON form");
        }
        appendShortestDouble(out_, value);
        return true;
      }
      case Json::value_t::string:
        return writeString(json.get_ref<const Json::string_t&>(), path, "string");
      case Json::value_t::array:
        return writeArray(json, path, depth);
      case Json::value_t::object:
        return writeObject(json, path, depth);
      case Json::value_t::binary:
        return JsonError::at(path, "binary values have no JSON text form");
      case Json::value_t::discarded:
        return JsonError::at(path, "discarded value has no JSON text form");
    }
    return JsonError::at(path, "unknown JSON value kind");
  }

 private:
  template <class Integer>
  void appendInteger(Integer value) {
    // The longest values, -9223372036854775808 and 18446744073709551615, take 20 characters, so
    // the conversion cannot run out of room.
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out_.append(buffer.data(), result.ptr);
  }

  JsonResult<bool> writeArray(const Json& json, const JsonPath& path, std::size_t depth) {
    if (depth >= kMaxWriteDepth) return tooDeep(path);
    out_ += '[';
    std::size_t index = 0;
    for (const Json& element : json) {
      if (index > 0) out_ += ',';
      if (auto written = write(element, path.index(index), depth + 1); !written) return written;
      ++index;
    }
    out_ += ']';
    return true;
  }

  JsonResult<bool> writeObject(const Json& json, const JsonPath& path, std::size_t depth) {
    if (depth >= kMaxWriteDepth) return tooDeep(path);
    out_ += '{';
    bool first = true;
    for (const auto& [key, value] : json.items()) {
      if (!first) out_ += ',';
      first = false;
      // Named because the key and the value both report errors at it, and because paths below it
      // point back to it.
      const JsonPath member = path.key(key);
      if (auto written = writeString(key, member, "key"); !written) return written;
      out_ += ':';
      if (auto written = write(value, member, depth + 1); !written) return written;
    }
    out_ += '}';
    return true;
  }

  static JsonError tooDeep(const JsonPath& path) {
    return JsonError::at(path, "nesting deeper than " + std::to_string(kMaxWriteDepth) + " levels");
  }

  // Validates the whole text before appending any of it, which is why bytes from 0x80 up can then
  // be copied unescaped. `what` is the word the error starts with.
  JsonResult<bool> writeString(std::string_view text, const JsonPath& path, const char* what) {
    if (const std::size_t bad = firstInvalidUtf8(text); bad != std::string_view::npos) {
      return JsonError::at(path, std::string(what) + " is not valid UTF-8 at byte " +
                                     std::to_string(bad));
    }
    out_ += '"';
    // Start of the pending stretch of bytes that need no escape, copied in one go. For a"b, the
    // quote flushes "a", its escape is added, and the final append brings "b".
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
      out_.append(text.data() + runStart, i - runStart);
      runStart = i + 1;
      switch (byte) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default: {
          static constexpr char kHex[] = "0123456789abcdef";
          out_ += "\\u00";
          out_ += kHex[byte >> 4];
          out_ += kHex[byte & 0xf];
        }
      }
    }
    out_.append(text.data() + runStart, text.size() - runStart);
    out_ += '"';
    return true;
  }

  std::string& out_;
};

}  // namespace

JsonResult<Json> parseJsonText(std::string_view text, JsonLimits limits) {
  // Has to come before the parse, since the parser is given neither the depth limit nor the NUL
  // rule.
  if (auto bounded = checkJsonTextBounds(text, limits); !bounded) return std::move(bounded).error();
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, so that running out of memory is not
    // reported as a parser message.
    return JsonError{"", "invalid JSON: out of memory"};
  } catch (const std::exception& error) {
    return JsonError{"", parserMessage(error)};
  }
}

JsonResult<std::string> writeJsonText(const Json& json) {
  std::string out;
  Writer writer(out);
  try {
    if (auto written = writer.write(json, JsonPath(), 0); !written) return std::move(written).error();
  } catch (const std::bad_alloc&) {
    return JsonError{"", "out of memory while writing JSON"};
  }
  return out;
}

// Appends the shortest text that reads back as the same double. Requires a finite value; callers
// sort out nan and infinities first.
void appendShortestDouble(std::string& out, double value) {
  assert(std::isfinite(value) && "non-finite numbers have no JSON text");
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  out += text;
  // Keeps the number a floating-point one when read again: 3 becomes "3.0" and negative zero
  // "-0.0", while "1e+30" already shows its kind.
  if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

// Unlike the writer, has words for every kind of value, and names containers without walking them,
// so an error text stays short however large the value is.
std::string describeJsonValue(const Json& json) {
  switch (json.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return json.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer: return std::to_string(json.get<std::int64_t>());
    case Json::value_t::number_unsigned: return std::to_string(json.get<std::uint64_t>());
    case Json::value_t::number_float: {
      const double value = json.get<double>();
      if (std::isnan(value)) return "nan";
      if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
      std::string out;
      appendShortestDouble(out, value);
      return out;
    }
    case Json::value_t::string: {
      const auto& text = json.get_ref<const Json::string_t&>();
      std::string out = "\"";
      if (text.size() > kMaxDescribedBytes) {
        // The cut may fall inside a multi-byte character; that does no harm, as each non-ASCII
        // byte is escaped by itself.
        out += printable(std::string_view(text).substr(0, kMaxDescribedBytes));
        out += "...";
      } else {
        out += printable(text);
      }
      out += '"';
      return out;
    }
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::binary: return "binary data";
    case Json::value_t::discarded: return "a discarded value";
  }
  return "an unknown value";
}

}  // namespace tarn
