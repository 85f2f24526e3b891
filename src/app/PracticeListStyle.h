// PracticeListStyle: the one set of style constants of the practice list, shared by the screen,
// its section views and the compact metronome row: colours, fonts, spacings and the add-item
// alert's texts. Made once, on first use, and kept for the life of the process (colours are
// dynamic pairs, so one set serves both appearances). Main thread.
#pragma once

#include <string>

#include "kit/NeumorphicButton.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace tarn {

struct PracticeListStyle {
  ui::Color screenBackground;          // behind the list, under every safe-area edge
  ui::Color textColor;                 // foreground of the whole list
  ui::Color metronomeRowBackground;    // the metronome row
  // The face of the metronome row's controls: the palette's elevated background, the row's own
  // colour in the light appearance and a step above it in the dark one, so that the controls keep
  // their shape in both (the light one draws it with its shadow, which the dark one lacks).
  ui::Color metronomeControlFace;
  ui::Color sectionRowBackground;      // rows of the three sections
  ui::Color archiveTint;               // "#5E81ACFF"
  ui::Color deleteTint;                // the platform's red
  ui::Color unarchiveTint;             // "#A3BE8CFF"
  ui::Font detailFont;                 // footnote, monospaced digits
  ui::Font tempoFont;                  // system 28, heavy, rounded
  ui::Font rowFont;                    // body, monospaced digits
  NeumorphicButton::Shadow listShadow;  // the raised button's default shadow
  double metronomeTempoSpacing = 16;
  double metronomeControlSpacing = 8;
  double metronomeRowPadding = 8;
  double sectionRowPadding = 4;
  double metronomeRowMaxHeight = 100;
  std::string alertTitle;        // "Add practice item"
  std::string alertPlaceholder;  // e.g. "C Major Scales"

  static const PracticeListStyle& shared();
};

}  // namespace tarn
