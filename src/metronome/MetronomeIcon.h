// MetronomeIcon: the icons of the metronome's button models, named as the kit's icon set names
// them (the kit maps each case to its own icon type when it draws the button), each with its
// system symbol. The metronome sits below the kit, so its models carry this small enumeration
// rather than the kit's type. A plain value; any thread.
#pragma once

#include <string_view>

namespace tarn {

enum class MetronomeIcon { arrowDown, arrowUp, minus, playPause, plus, tapTempo };

/// The system symbol of the icon: "arrow.down", "arrow.up", "minus", "play.fill", "plus",
/// "hand.tap".
std::string_view systemSymbolName(MetronomeIcon icon);

}  // namespace tarn
