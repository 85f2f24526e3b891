/*
 * Turns a built node tree into JSON in two ways: as a Value tree, or as text appended straight to
 * one string. Both recurse through the children and give a node the same fields, so a field added
 * to snapshotNode must be added to writeNode as well. The text path formats strings, numbers and
 * nested props itself and hands only unusual value types to the library. Invalid UTF-8 is replaced
 * while text is written, whereas the Value tree keeps the original bytes.
 */
#include "platform/ui/Snapshot.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace tarn::ui {

namespace {
// An absent text becomes null, which keeps it distinct from an empty string.
Value optionalText(const std::optional<std::string>& text) {
  return text ? Value(*text) : Value(nullptr);
}

// The bytes of the UTF-8 sequence at `at`: its length when it is whole and valid, else the
// length of the part that is (at least one byte), which is replaced as one.
struct Sequence {
  // Starts at one so that a byte which cannot begin a sequence is still consumed and the caller's
  // loop advances.
  std::size_t length = 1;
  bool isValid = false;
};

Sequence utf8Sequence(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  // The allowed range for the next continuation byte. Some leads narrow it for the second byte: E0
  // and F0 to refuse overlong forms, ED to refuse surrogates, F4 to stay at or below U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Stray continuation bytes, C0, C1 and anything above F4 cannot start a sequence.
    return {};
  }
  for (std::size_t offset = 1; offset < length; ++offset) {
    if (at + offset >= text.size()) return {offset, false};
    const auto byte = static_cast<unsigned char>(text[at + offset]);
    // The offending byte is not counted, so it is read again on its own. E2 82 41 returns length 2
    // here, giving one U+FFFD followed by "A".
    if (byte < low || byte > high) return {offset, false};
    // Only the second byte has a narrowed range; later ones take the full 80 to BF.
    low = 0x80;
    high = 0xBF;
  }
  return {length, true};
}

// A JSON string: quote, backslash and control characters escaped, UTF-8 kept as it is, and a
// sequence that is not valid UTF-8 written as U+FFFD (what the JSON library's dump writes with
// its replacing handler).
void writeEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t index = 0;
  while (index < text.size()) {
    // Plain char may be signed, so without the cast bytes from 0x80 up could compare as negative.
    const auto byte = static_cast<unsigned char>(text[index]);
    if (byte >= 0x80) {
      const Sequence sequence = utf8Sequence(text, index);
      if (sequence.isValid) out.append(text, index, sequence.length);
      else out += "\xEF\xBF\xBD";
      index += sequence.length;
      continue;
    }
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += static_cast<char>(byte);
        }
    }
    ++index;
  }
  out += '"';
}

template <class Number>
void writeNumber(std::string& out, Number number) {
  // 32 characters hold the longest 64-bit integer (20) and the longest shortest-form double (24).
  // to_chars ignores the locale, so the decimal separator is always a point.
  char digits[32];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, error == std::errc() ? end : digits);
}

// A value as compact JSON, as the library's dump writes it (a whole float keeps its ".0", a
// float that is not finite is null), without its serializer's set-up for each value.
void writeValue(std::string& out, const Value& value) {
  switch (value.type()) {
    case Value::value_t::null: out += "null"; return;
    case Value::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Value::value_t::number_integer: writeNumber(out, value.get<std::int64_t>()); return;
    case Value::value_t::number_unsigned: writeNumber(out, value.get<std::uint64_t>()); return;
    case Value::value_t::number_float: {
      const double number = value.get<double>();
      if (!std::isfinite(number)) {
        out += "null";
        return;
      }
      // Only the text written from here on is searched, since earlier output may already contain a
      // point or an "e". 3.0 is first written as "3" and gets ".0", while 1e+20 and 0.5 stay as
      // they are.
      const std::size_t start = out.size();
      writeNumber(out, number);
      if (std::string_view(out).substr(start).find_first_of(".e") == std::string_view::npos) out += ".0";
      return;
    }
    case Value::value_t::string: writeEscaped(out, value.get_ref<const std::string&>()); return;
    case Value::value_t::array: {
      out += '[';
      bool first = true;
      for (const Value& element : value) {
        if (!first) out += ',';
        first = false;
        writeValue(out, element);
      }
      out += ']';
      return;
    }
    case Value::value_t::object: {
      out += '{';
      bool first = true;
      // Iterators are used because a range-for over a JSON object yields the values without their
      // keys.
      for (auto element = value.begin(); element != value.end(); ++element) {
        if (!first) out += ',';
        first = false;
        writeEscaped(out, element.key());
        out += ':';
        writeValue(out, element.value());
      }
      out += '}';
      return;
    }
    // Covers the remaining types, such as binary. The replace handler keeps dump from throwing on
    // invalid UTF-8.
    default: out += value.dump(-1, ' ', false, Value::error_handler_t::replace); return;
  }
}

void writeString(std::string& out, const std::optional<std::string>& text) {
  if (!text) {
    out += "null";
    return;
  }
  writeEscaped(out, *text);
}

// Writes the fields in a fixed order with no whitespace, placing commas by hand; the subtree is
// finished before the closing brace.
void writeNode(std::string& out, const Node& node) {
  out += "{\"key\":\"";
  out += node.key();
  out += "\",\"kind\":\"";
  out += kindName(node.kind());
  out += "\",\"id\":";
  writeString(out, node.identifier());
  out += ",\"label\":";
  writeString(out, node.accessibilityLabel());
  out += ",\"text\":";
  writeString(out, node.textValue());
  out += ",\"props\":";
  // Props that are not an object, null for example, come out as {}, so a reader can count on an
  // object here. snapshotNode applies the same rule.
  if (node.props().is_object()) writeValue(out, node.props());
  else out += "{}";
  out += ",\"actions\":[";
  bool first = true;
  for (const auto& slot : node.actions()) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += actionName(slot.action);
    out += '"';
  }
  out += "],\"children\":[";
  first = true;
  for (const auto& child : node.children()) {
    if (!first) out += ',';
    first = false;
    writeNode(out, child);
  }
  out += "]}";
}
}  // namespace

// Builds each child's Value completely before adding it to the array, then moves the array into
// the parent to avoid copying the subtree.
Value snapshotNode(const Node& node) {
  Value out = Value::object();
  out["key"] = node.key();
  out["kind"] = std::string(kindName(node.kind()));
  out["id"] = optionalText(node.identifier());
  out["label"] = optionalText(node.accessibilityLabel());
  out["text"] = optionalText(node.textValue());
  out["props"] = node.props().is_object() ? node.props() : Value::object();
  Value actions = Value::array();
  for (const auto& slot : node.actions()) actions.push_back(std::string(actionName(slot.action)));
  out["actions"] = std::move(actions);
  Value children = Value::array();
  for (const auto& child : node.children()) children.push_back(snapshotNode(child));
  out["children"] = std::move(children);
  return out;
}

void appendSnapshotNode(std::string& out, const Node& node) { writeNode(out, node); }

Value makeSnapshot(const Node& root, std::int64_t version) {
  Value out = Value::object();
  out["version"] = version;
  out["root"] = snapshotNode(root);
  return out;
}

// Writes the outer object by hand around writeNode, with no Value tree in between: version 7 gives
// {"version":7,"root":{...}}.
std::string snapshotText(const Node& root, std::int64_t version) {
  std::string out = "{\"version\":" + std::to_string(version) + ",\"root\":";
  writeNode(out, root);
  out += '}';
  return out;
}

}  // namespace tarn::ui
