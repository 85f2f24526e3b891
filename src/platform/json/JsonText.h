// JsonText: turning JSON text into a Json document and back, with the bounds that outside input
// needs. Every stored value and every imported file goes through parseJsonText, which never throws
// and never crashes: nesting beyond the limit, ill-formed UTF-8, malformed syntax and numbers that
// overflow a double are errors with a description. writeJsonText writes compact text (no spaces),
// members in the document's order; numbers that are floating point are written in their shortest
// form that reads back to the same double, always with a fraction or an exponent ("1.0", "0.1",
// "1e+300"), so a double stays a double and an integer stays an integer through a round trip.
// Any thread; no state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/json/Json.h"
#include "platform/json/JsonError.h"

namespace tarn {

struct JsonLimits {
  /// Most arrays and objects nested in one another ("[[1]]" is 2). The stored records nest a
  /// handful of levels; the bound keeps hostile input from exhausting the stack of any walker.
  std::size_t maxDepth = 64;
};

/// Parses one JSON document (a scalar is a document too: "30"). A leading UTF-8 byte-order mark
/// is skipped; anything but white space after the document is an error, a NUL byte included.
[[nodiscard]] JsonResult<Json> parseJsonText(std::string_view text, JsonLimits limits = {});

/// The checks parseJsonText makes before it parses, for a reader that parses by other means (an
/// element-by-element decoder): nesting within `limits` (brackets inside strings do not count)
/// and no NUL byte anywhere. An error names the byte.
[[nodiscard]] JsonResult<bool> checkJsonTextBounds(std::string_view text, JsonLimits limits = {});

/// Writes `json` as compact text. Fails, naming the path, for a non-finite number (JSON has no
/// text for it), a string or key that is not valid UTF-8, a binary or discarded value, or
/// nesting deeper than 256 levels.
[[nodiscard]] JsonResult<std::string> writeJsonText(const Json& json);

/// Appends the shortest text that reads back as exactly `value`, with ".0" added to a whole
/// number. Requires: `value` is finite.
void appendShortestDouble(std::string& out, double value);

/// A short, printable rendering of `json` for error messages ("1.5", "\"abc\"", "an object"):
/// scalars as text (long strings cut, odd bytes as \xNN), containers by kind.
std::string describeJsonValue(const Json& json);

}  // namespace tarn
