/*
 * Maps each icon to its fixed symbol name.
 */
#include "metronome/MetronomeIcon.h"

namespace tarn {

std::string_view systemSymbolName(MetronomeIcon icon) {
  // Without a default label, compilers that check enum switches can report an icon added without a
  // symbol.
  switch (icon) {
    case MetronomeIcon::arrowDown:
      return "arrow.down";
    case MetronomeIcon::arrowUp:
      return "arrow.up";
    case MetronomeIcon::minus:
      return "minus";
    case MetronomeIcon::playPause:
      return "play.fill";
    case MetronomeIcon::plus:
      return "plus";
    case MetronomeIcon::tapTempo:
      return "hand.tap";
  }
  return "questionmark";  // unreachable: every case returns above
}

}  // namespace tarn
