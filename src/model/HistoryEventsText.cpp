#include "model/HistoryEventsText.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>

namespace tarn {
namespace {

// Thrown from the parser's callback to stop at the first bad event.
struct StopParsing {};

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t firstNonSpace(std::string_view text, std::size_t from) {
  while (from < text.size() && isJsonSpace(text[from])) ++from;
  return from;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Reads a stored list straight into events, one pass over the text and no document: the
// layouts the writers of the list use (members in any order, any white space, escapes, the
// counts null or left out). It answers only where it is sure to give what the general decoder
// gives; for anything else (an unknown or repeated member, a value of another type, a number
// out of an integer's range, an escaped key, a lone surrogate, bad UTF-8, a control byte, a
// NUL, malformed text) it gives up, and the general decoder reads the text and names the fault.
class ListReader {
 public:
  explicit ListReader(std::string_view text) : text_(text) {}

  std::optional<std::vector<HistoryEvent>> read() {
    if (text_.starts_with(kByteOrderMark)) at_ = kByteOrderMark.size();
    skipSpace();
    if (!take('[')) return std::nullopt;
    std::vector<HistoryEvent> events;
    // A stored event takes about 110 bytes; a text that is not a list is not trusted further.
    constexpr std::size_t kMostReserved = std::size_t{1} << 22;
    events.reserve(std::min(text_.size() / 100 + 1, kMostReserved));
    skipSpace();
    if (!take(']')) {
      for (;;) {
        if (!readEvent(events.emplace_back())) return std::nullopt;
        skipSpace();
        if (take(',')) {
          skipSpace();
          continue;
        }
        if (take(']')) break;
        return std::nullopt;
      }
    }
    skipSpace();
    if (at_ != text_.size()) return std::nullopt;
    return events;
  }

 private:
  enum Member : unsigned { kDate = 1, kName = 2, kMinutes = 4, kThumbsUp = 8, kThumbsDown = 16, kId = 32 };
  static constexpr unsigned kRequired = kDate | kName | kMinutes | kId;

  bool readEvent(HistoryEvent& event) {
    if (!take('{')) return false;
    unsigned seen = 0;
    skipSpace();
    if (take('}')) return false;  // Required members missing.
    for (;;) {
      std::string_view key;
      if (!plainString(key)) return false;
      skipSpace();
      if (!take(':')) return false;
      skipSpace();
      const Member member = memberOf(key);
      if (member == 0 || (seen & member) != 0) return false;
      seen |= member;
      bool ok = false;
      switch (member) {
        case kDate: ok = date(event.date); break;
        case kName: ok = string(event.exerciseName); break;
        case kMinutes: ok = integer(event.practiceTime); break;
        case kThumbsUp: ok = count(event.thumbsUp); break;
        case kThumbsDown: ok = count(event.thumbsDown); break;
        case kId: ok = uuid(event.id); break;
      }
      if (!ok) return false;
      skipSpace();
      if (take(',')) {
        skipSpace();
        continue;
      }
      if (take('}')) break;
      return false;
    }
    return (seen & kRequired) == kRequired;
  }

  static Member memberOf(std::string_view key) {
    if (key == "date") return kDate;
    if (key == "exerciseName") return kName;
    if (key == "practiceTime") return kMinutes;
    if (key == "thumbsUp") return kThumbsUp;
    if (key == "thumbsDown") return kThumbsDown;
    if (key == "id") return kId;
    return Member{0};
  }

  void skipSpace() {
    while (at_ < text_.size() && isJsonSpace(text_[at_])) ++at_;
  }

  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // A string of printable ASCII without escapes (a key, a UUID), as it stands in the text.
  bool plainString(std::string_view& out) {
    if (!take('"')) return false;
    const std::size_t start = at_;
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        out = text_.substr(start, at_ - start);
        ++at_;
        return true;
      }
      if (c < 0x20 || c >= 0x80 || c == '\\') return false;
      ++at_;
    }
    return false;
  }

  bool string(std::string& out) {
    if (!take('"')) return false;
    out.clear();
    std::size_t run = at_;  // Start of the bytes not yet copied.
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        out.append(text_.substr(run, at_ - run));
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c < 0x80 && c != '\\') {
        ++at_;
        continue;
      }
      if (c >= 0x80) {
        if (!skipUtf8Sequence()) return false;
        continue;
      }
      out.append(text_.substr(run, at_ - run));
      if (!escape(out)) return false;
      run = at_;
    }
    return false;
  }

  // One well-formed multi-byte UTF-8 sequence (no overlong form, no surrogate, at most U+10FFFF).
  bool skipUtf8Sequence() {
    const auto byte = [this](std::size_t offset) {
      return at_ + offset < text_.size() ? static_cast<unsigned char>(text_[at_ + offset]) : 0u;
    };
    const unsigned lead = byte(0);
    const auto inRange = [](unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; };
    std::size_t length = 0;
    if (inRange(lead, 0xC2, 0xDF)) {
      length = inRange(byte(1), 0x80, 0xBF) ? 2 : 0;
    } else if (lead == 0xE0) {
      length = inRange(byte(1), 0xA0, 0xBF) && inRange(byte(2), 0x80, 0xBF) ? 3 : 0;
    } else if (inRange(lead, 0xE1, 0xEC) || inRange(lead, 0xEE, 0xEF)) {
      length = inRange(byte(1), 0x80, 0xBF) && inRange(byte(2), 0x80, 0xBF) ? 3 : 0;
    } else if (lead == 0xED) {
      length = inRange(byte(1), 0x80, 0x9F) && inRange(byte(2), 0x80, 0xBF) ? 3 : 0;
    } else if (lead == 0xF0) {
      length = inRange(byte(1), 0x90, 0xBF) && inRange(byte(2), 0x80, 0xBF) && inRange(byte(3), 0x80, 0xBF) ? 4 : 0;
    } else if (inRange(lead, 0xF1, 0xF3)) {
      length = inRange(byte(1), 0x80, 0xBF) && inRange(byte(2), 0x80, 0xBF) && inRange(byte(3), 0x80, 0xBF) ? 4 : 0;
    } else if (lead == 0xF4) {
      length = inRange(byte(1), 0x80, 0x8F) && inRange(byte(2), 0x80, 0xBF) && inRange(byte(3), 0x80, 0xBF) ? 4 : 0;
    }
    at_ += length;
    return length != 0;
  }

  // The escape at the backslash, appended to `out` as UTF-8.
  bool escape(std::string& out) {
    ++at_;  // the backslash
    if (at_ >= text_.size()) return false;
    const char c = text_[at_++];
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return false;
    }
    std::uint32_t code = 0;
    if (!hex4(code)) return false;
    if (code >= 0xDC00 && code <= 0xDFFF) return false;  // A lone low surrogate.
    if (code >= 0xD800 && code <= 0xDBFF) {
      std::uint32_t low = 0;
      if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(out, code);
    return true;
  }

  bool hex4(std::uint32_t& code) {
    if (text_.size() - at_ < 4) return false;
    for (int digit = 0; digit < 4; ++digit) {
      const char c = text_[at_++];
      std::uint32_t value = 0;
      if (c >= '0' && c <= '9') value = static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') value = static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value = static_cast<std::uint32_t>(c - 'A' + 10);
      else return false;
      code = code << 4 | value;
    }
    return true;
  }

  static void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // The text of a JSON number at the cursor, checked against the grammar; `whole` tells
  // whether it has neither a fraction nor an exponent.
  bool number(std::string_view& out, bool& whole) {
    const std::size_t start = at_;
    const auto digit = [this] { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; };
    take('-');
    if (take('0')) {
      if (digit()) return false;
    } else {
      if (!digit()) return false;
      while (digit()) ++at_;
    }
    whole = true;
    if (take('.')) {
      whole = false;
      if (!digit()) return false;
      while (digit()) ++at_;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      whole = false;
      ++at_;
      if (!take('+')) take('-');
      if (!digit()) return false;
      while (digit()) ++at_;
    }
    out = text_.substr(start, at_ - start);
    return true;
  }

  // A number as the general decoder reads one: a whole number that fits 64 bits as that integer
  // (then converted), anything else as the nearest double.
  bool numberValue(double& out, std::optional<std::int64_t>& asInteger) {
    std::string_view digits;
    bool whole = false;
    if (!number(digits, whole)) return false;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    if (whole) {
      std::int64_t value = 0;
      if (auto [end, error] = std::from_chars(first, last, value); error == std::errc() && end == last) {
        asInteger = value;
        out = static_cast<double>(value);
        return true;
      }
      return false;  // Beyond the int64 range: left to the general decoder.
    }
    if (auto [end, error] = std::from_chars(first, last, out); error != std::errc() || end != last) return false;
    return std::isfinite(out);
  }

  bool date(Date& out) {
    std::optional<std::int64_t> asInteger;
    double seconds = 0.0;
    if (!numberValue(seconds, asInteger)) return false;
    out = Date{seconds};
    return true;
  }

  // A strict integer: a whole number, also one written with a point or an exponent (3.0, 3e2),
  // within the int64 range.
  bool integer(std::int64_t& out) {
    std::optional<std::int64_t> asInteger;
    double value = 0.0;
    if (!numberValue(value, asInteger)) return false;
    if (asInteger) {
      out = *asInteger;
      return true;
    }
    constexpr double kTwoToThe63 = 9223372036854775808.0;
    if (std::trunc(value) != value || value >= kTwoToThe63 || value < -kTwoToThe63) return false;
    out = static_cast<std::int64_t>(value);
    return true;
  }

  bool count(std::optional<std::int64_t>& out) {
    if (text_.substr(at_).starts_with("null")) {
      at_ += 4;
      out.reset();
      return true;
    }
    std::int64_t value = 0;
    if (!integer(value)) return false;
    out = value;
    return true;
  }

  bool uuid(Uuid& out) {
    std::string_view text;
    if (!plainString(text)) return false;
    std::optional<Uuid> parsed = Uuid::parse(text);
    if (!parsed) return false;
    out = *parsed;
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

JsonResult<std::vector<HistoryEvent>> decodeHistoryEvents(std::string_view text,
                                                          JsonLimits limits) {
  // The list as stored reads in one pass. Its nesting (two levels) is within any bound that
  // holds a list at all, and a NUL stops it; a lower bound takes the general path.
  if (limits.maxDepth >= 2) {
    if (std::optional<std::vector<HistoryEvent>> events = ListReader(text).read()) return std::move(*events);
  }
  // The bounds of every stored value, whatever its top level, before any of it is parsed.
  if (auto bounded = checkJsonTextBounds(text, limits); !bounded) return std::move(bounded).error();
  std::vector<HistoryEvent> events;
  std::optional<JsonError> failure;
  bool isArray = false;
  const JsonPath root;

  auto onEvent = [&](int depth, Json::parse_event_t kind, Json& parsed) -> bool {
    if (depth == 0) {
      if (kind == Json::parse_event_t::array_start) isArray = true;
      return true;
    }
    if (!isArray) return true;  // Not a list: the whole value is rejected below.
    const bool completesElement =
        depth == 1 && (kind == Json::parse_event_t::object_end ||
                       kind == Json::parse_event_t::array_end || kind == Json::parse_event_t::value);
    if (!completesElement) return true;
    JsonResult<HistoryEvent> event = fromJson<HistoryEvent>(parsed, root.index(events.size()));
    if (!event) {
      failure = std::move(event).error();
      throw StopParsing{};
    }
    events.push_back(std::move(event).value());
    return false;  // Decoded: the parser need not keep the element.
  };

  try {
    Json rest = Json::parse(text.begin(), text.end(), onEvent);
    if (!isArray) return jsonTypeMismatch(root, "an array", rest);
  } catch (const StopParsing&) {
    return *failure;
  } catch (const std::bad_alloc&) {
    return JsonError{"", "invalid JSON: out of memory"};
  } catch (const std::exception& error) {
    return JsonError{"", std::string("invalid JSON: ") + error.what()};
  }
  return events;
}

JsonResult<std::string> encodeHistoryEvents(const EventList& events) {
  std::string text = "[";
  const JsonPath root;
  for (std::size_t index = 0; index < events.size(); ++index) {
    JsonResult<std::string> element = writeJsonText(toJson(events[index]));
    if (!element) {
      const JsonError& error = element.error();
      return JsonError{root.index(index).string() + (error.path.empty() ? "" : error.path),
                       error.message};
    }
    if (index > 0) text += ',';
    text += *element;
  }
  text += ']';
  return text;
}

std::string withLeadingReserve(std::string_view arrayText, std::size_t reserve) {
  const std::size_t open = firstNonSpace(arrayText, 0);
  assert(open < arrayText.size() && arrayText[open] == '[' && "not a stored array");
  const std::size_t first = firstNonSpace(arrayText, open + 1);
  std::string text;
  text.reserve(1 + reserve + (arrayText.size() - first));
  text += '[';
  text.append(reserve, ' ');
  text.append(arrayText.substr(first));
  return text;
}

JsonResult<std::string> prependHistoryEvent(const HistoryEvent& event,
                                            std::string_view storedArray) {
  // The stored text may come from another writer: a byte-order mark and white space before the
  // "[" are what the reader accepts there. The mark is dropped, the white space kept.
  if (storedArray.starts_with(kByteOrderMark)) storedArray.remove_prefix(kByteOrderMark.size());
  const std::size_t open = firstNonSpace(storedArray, 0);
  if (open >= storedArray.size() || storedArray[open] != '[') {
    return JsonError{"", "the stored text does not start with an array"};
  }
  JsonResult<std::string> element = writeJsonText(toJson(event));
  if (!element) return element;
  const std::size_t first = firstNonSpace(storedArray, open + 1);
  if (first >= storedArray.size()) return JsonError{"", "the stored array is not closed"};
  const bool isEmpty = storedArray[first] == ']';
  const std::size_t needed = element->size() + (isEmpty ? 0 : 1);
  const std::size_t available = first - (open + 1);
  // Take the event's room from the spaces when they suffice, so the rest keeps its place.
  const std::size_t spaces = available >= needed ? available - needed : kStoredReserveBytes;
  std::string text;
  text.reserve(open + 1 + spaces + needed + (storedArray.size() - first));
  text.append(storedArray.substr(0, open));
  text += '[';
  text.append(spaces, ' ');
  text += *element;
  if (!isEmpty) text += ',';
  text.append(storedArray.substr(first));
  return text;
}

std::optional<SplicedBytes> prependHistoryEventInPlace(const HistoryEvent& event, std::string& storedArray) {
  if (std::string_view(storedArray).starts_with(kByteOrderMark)) return std::nullopt;
  const std::size_t open = firstNonSpace(storedArray, 0);
  if (open >= storedArray.size() || storedArray[open] != '[') return std::nullopt;
  const std::size_t first = firstNonSpace(storedArray, open + 1);
  if (first >= storedArray.size()) return std::nullopt;
  JsonResult<std::string> element = writeJsonText(toJson(event));
  if (!element) return std::nullopt;
  const bool isEmpty = storedArray[first] == ']';
  if (!isEmpty) *element += ',';
  // The spaces must be JSON white space that prependHistoryEvent would keep: any run after
  // the "[" is, and the event goes at its end, next to the first event.
  if (first - (open + 1) < element->size()) return std::nullopt;
  const SplicedBytes spliced{first - element->size(), element->size()};
  storedArray.replace(spliced.offset, spliced.length, *element);
  return spliced;
}

}  // namespace tarn
