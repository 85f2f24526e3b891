// colorFromHex: a colour from its text "#RRGGBBAA" ("#2E3440FF": red 0x2E, green 0x34, blue
// 0x40, alpha 0xFF; each byte divided by 255). The palette and the screens turn their fixed
// colour texts into colours with it. Any thread.
//
// The eight characters after "#" are read as the platform's scanner reads a hexadecimal number:
// leading white space is skipped, an optional "0x" prefix is taken, then as many hexadecimal
// digits as follow (upper or lower case); the rest is ignored. So "#12ZZZZZZ" reads 0x12 (a
// nearly transparent black), as the system's own reading does.
// No colour (and nothing logged) for: no leading "#", a length other than eight characters after
// it (counted as characters, not bytes), or no hexadecimal digit where the number starts.
#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/Color.h"

namespace tarn {

[[nodiscard]] std::optional<ui::Color> colorFromHex(std::string_view text);

}  // namespace tarn
