// TempoText: the tempo as the tempo field shows it and reads it back. A tempo is written as plain
// decimal digits ("120", no grouping, no unit); typed text is read as a whole number when it is
// an optional "+" or "-" followed by ASCII digits only, within the signed 64-bit range. Anything
// else (empty, blanks anywhere, letters, a fraction, other scripts' digits, too many digits) is
// no number. No exceptions, no locale. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

/// The decimal text of `tempo`: "120", "-5".
std::string tempoText(std::int64_t tempo);

/// The whole number that `text` spells, or none (see above). "+90" gives 90, "-20" gives -20,
/// "007" gives 7; "", "+", " 90", "90.5", "1e3" and "99999999999999999999" give none.
std::optional<std::int64_t> parseTempoText(std::string_view text);

}  // namespace tarn
