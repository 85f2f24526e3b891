// PracticeScreenStyle: the fixed colours, fonts and spacings shared by the practice screen, its
// metronome panel, its tools grid and its sheet buttons. Built once on first use and shared by
// every redraw and every practice screen; the colours are dynamic (light and dark) and resolve
// when a tree is built. Main thread.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace tarn {

struct PracticeScreenStyle {
  ui::Color backgroundColor;   // the palette's grouped background: the whole screen
  ui::Color buttonTextColor;   // the palette's primary text: the sheet buttons
  ui::Font buttonFont;         // body with monospaced digits: the sheet buttons
  ui::Font tempoFont;          // system 88, bold, rounded: the tempo field
  double panelSpacing = 8;     // the metronome panel's column
  double tempoRowSpacing = 8;  // the metronome panel's row of buttons

  static const PracticeScreenStyle& shared();
};

}  // namespace tarn
