#include "model/HistoryEventsText.h"

#include <cassert>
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

}  // namespace

JsonResult<std::vector<HistoryEvent>> decodeHistoryEvents(std::string_view text,
                                                          JsonLimits limits) {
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

}  // namespace tarn
