// Assets: the icons of the interface. Every icon is a case of Assets::Image standing for one of
// the platform's system symbols; view models hold icons as cases and views turn them into image
// nodes only when they draw. The page draws the symbols from the icon set named in
// src/kit/SymbolIcons.json (see docs/ui-snapshot.md).
//
// Each distinct symbol (with its variable value) is one shared image node, made on first use and
// kept for the life of the process: `delete_` and `trash` share one; the five graph...P cases
// draw "chart.bar.xaxis" with the variable values 0, 0.25, 0.5, 0.75 and 1.
// Main thread for image(); the rest is pure. The shared images are made once even when first
// asked for from two threads.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "metronome/MetronomeIcon.h"
#include "platform/ui/Node.h"

namespace tarn {

struct Assets {
  /// In declaration order (allCases()). `delete_` is the case "delete" (a C++ keyword).
  enum class Image {
    alphabet, archiveBox, arrowDown, arrowUp, bookmarksFill, bookmarksOutline,
    bullet, bulletList, checkmark, delete_, docBadgePlus, graph,
    graphFill, graph0P, graph25P, graph50P, graph75P, graph100P,
    history, metronome, minus, musicNoteList, note, pauseCircle,
    playCircle, playPause, plus, plusCircle, quickNote, recency,
    rhythms, settings, sortOrder, stopwatch, tapTempo, timer,
    thumbsDownFill, thumbsDownOutline, thumbsUpOutline, thumbsUpFill, tool, trash,
  };

  /// The 42 cases in declaration order, `alphabet` to `trash`.
  static const std::array<Image, 42>& allCases();
  /// The case's system symbol ("textformat" for alphabet).
  static std::string_view systemName(Image image);
  /// The variable value of the graph...P cases; none for the others.
  static std::optional<double> variableValue(Image image);
  /// The case's shared image node (copy it into a tree).
  static const ui::Node& image(Image image);
  /// The case a metronome button model's icon stands for.
  static Image imageFor(MetronomeIcon icon);
};

}  // namespace tarn
