/*
 * Two switch tables describe each icon, one giving its symbol name and the other its optional
 * variable value. image() combines both into a key and looks it up in a process-wide cache,
 * building the node on the first request. imageFor() maps the metronome's own icon type onto these
 * cases, so its result can go straight into image(). A new case needs an entry in both tables and
 * in allCases().
 */
#include "kit/Assets.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/ui/Views.h"

namespace tarn {

// The list is written by hand and must follow the enum's order. The size 42 is fixed here and in
// the header: one entry too many does not compile, but one too few does, and the last element then
// becomes the zero value, which is alphabet.
const std::array<Assets::Image, 42>& Assets::allCases() {
  static const std::array<Image, 42> kCases{
      Assets::Image::alphabet, Assets::Image::archiveBox, Assets::Image::arrowDown,
      Assets::Image::arrowUp, Assets::Image::bookmarksFill, Assets::Image::bookmarksOutline,
      Assets::Image::bullet, Assets::Image::bulletList, Assets::Image::checkmark,
      Assets::Image::delete_, Assets::Image::docBadgePlus, Assets::Image::graph,
      Assets::Image::graphFill, Assets::Image::graph0P, Assets::Image::graph25P,
      Assets::Image::graph50P, Assets::Image::graph75P, Assets::Image::graph100P,
      Assets::Image::history, Assets::Image::metronome, Assets::Image::minus,
      Assets::Image::musicNoteList, Assets::Image::note, Assets::Image::pauseCircle,
      Assets::Image::playCircle, Assets::Image::playPause, Assets::Image::plus,
      Assets::Image::plusCircle, Assets::Image::quickNote, Assets::Image::recency,
      Assets::Image::rhythms, Assets::Image::settings, Assets::Image::sortOrder,
      Assets::Image::stopwatch, Assets::Image::tapTempo, Assets::Image::timer,
      Assets::Image::thumbsDownFill, Assets::Image::thumbsDownOutline, Assets::Image::thumbsUpOutline,
      Assets::Image::thumbsUpFill, Assets::Image::tool, Assets::Image::trash};
  return kCases;
}

// The views point at string literals, so they stay valid for the whole run. Names are not unique
// across cases, so a name alone cannot be turned back into its case. The switch has no default,
// which lets a compiler with that warning enabled report a case that was forgotten.
std::string_view Assets::systemName(Image image) {
  switch (image) {
    case Assets::Image::alphabet: return "textformat";
    case Assets::Image::archiveBox: return "archivebox";
    case Assets::Image::arrowDown: return "arrow.down";
    case Assets::Image::arrowUp: return "arrow.up";
    case Assets::Image::bookmarksFill: return "bookmark.fill";
    case Assets::Image::bookmarksOutline: return "bookmark";
    case Assets::Image::bullet: return "circle.fill";
    case Assets::Image::bulletList: return "list.bullet";
    case Assets::Image::checkmark: return "checkmark";
    // Same name as trash below, and neither has a variable value, so both give the cache key
    // ("trash", -1.0) and share a node.
    case Assets::Image::delete_: return "trash";
    case Assets::Image::docBadgePlus: return "doc.badge.plus";
    case Assets::Image::graph: return "chart.bar";
    case Assets::Image::graphFill: return "chart.bar.fill";
    // The five cases from here to graph100P return the same name; only variableValue() tells them
    // apart, so the two tables must be changed together.
    case Assets::Image::graph0P: return "chart.bar.xaxis";
    case Assets::Image::graph25P: return "chart.bar.xaxis";
    case Assets::Image::graph50P: return "chart.bar.xaxis";
    case Assets::Image::graph75P: return "chart.bar.xaxis";
    case Assets::Image::graph100P: return "chart.bar.xaxis";
    case Assets::Image::history: return "text.book.closed.fill";
    case Assets::Image::metronome: return "metronome";
    case Assets::Image::minus: return "minus";
    case Assets::Image::musicNoteList: return "music.note.list";
    case Assets::Image::note: return "text.alignleft";
    case Assets::Image::pauseCircle: return "pause.circle";
    case Assets::Image::playCircle: return "play.circle";
    case Assets::Image::playPause: return "play.fill";
    case Assets::Image::plus: return "plus";
    case Assets::Image::plusCircle: return "plus.circle.fill";
    case Assets::Image::quickNote: return "text.badge.plus";
    case Assets::Image::recency: return "clock.arrow.circlepath";
    case Assets::Image::rhythms: return "music.quarternote.3";
    case Assets::Image::settings: return "gearshape";
    case Assets::Image::sortOrder: return "arrow.up.arrow.down";
    case Assets::Image::stopwatch: return "stopwatch";
    case Assets::Image::tapTempo: return "hand.tap";
    case Assets::Image::timer: return "hourglass";
    case Assets::Image::thumbsDownFill: return "hand.thumbsdown.fill";
    case Assets::Image::thumbsDownOutline: return "hand.thumbsdown";
    case Assets::Image::thumbsUpOutline: return "hand.thumbsup";
    case Assets::Image::thumbsUpFill: return "hand.thumbsup.fill";
    case Assets::Image::tool: return "hammer";
    case Assets::Image::trash: return "trash";
  }
  return "questionmark";  // unreachable: every case returns above
}

// An empty result and 0.0 mean different things: graph0P has a variable value that happens to be
// zero, while graph has none at all. Callers must test whether a value is present, not whether it
// is zero.
std::optional<double> Assets::variableValue(Image image) {
  switch (image) {
    case Assets::Image::alphabet: return std::nullopt;
    case Assets::Image::archiveBox: return std::nullopt;
    case Assets::Image::arrowDown: return std::nullopt;
    case Assets::Image::arrowUp: return std::nullopt;
    case Assets::Image::bookmarksFill: return std::nullopt;
    case Assets::Image::bookmarksOutline: return std::nullopt;
    case Assets::Image::bullet: return std::nullopt;
    case Assets::Image::bulletList: return std::nullopt;
    case Assets::Image::checkmark: return std::nullopt;
    case Assets::Image::delete_: return std::nullopt;
    case Assets::Image::docBadgePlus: return std::nullopt;
    case Assets::Image::graph: return std::nullopt;
    case Assets::Image::graphFill: return std::nullopt;
    case Assets::Image::graph0P: return 0.0;
    case Assets::Image::graph25P: return 0.25;
    case Assets::Image::graph50P: return 0.5;
    case Assets::Image::graph75P: return 0.75;
    case Assets::Image::graph100P: return 1.0;
    case Assets::Image::history: return std::nullopt;
    case Assets::Image::metronome: return std::nullopt;
    case Assets::Image::minus: return std::nullopt;
    case Assets::Image::musicNoteList: return std::nullopt;
    case Assets::Image::note: return std::nullopt;
    case Assets::Image::pauseCircle: return std::nullopt;
    case Assets::Image::playCircle: return std::nullopt;
    case Assets::Image::playPause: return std::nullopt;
    case Assets::Image::plus: return std::nullopt;
    case Assets::Image::plusCircle: return std::nullopt;
    case Assets::Image::quickNote: return std::nullopt;
    case Assets::Image::recency: return std::nullopt;
    case Assets::Image::rhythms: return std::nullopt;
    case Assets::Image::settings: return std::nullopt;
    case Assets::Image::sortOrder: return std::nullopt;
    case Assets::Image::stopwatch: return std::nullopt;
    case Assets::Image::tapTempo: return std::nullopt;
    case Assets::Image::timer: return std::nullopt;
    case Assets::Image::thumbsDownFill: return std::nullopt;
    case Assets::Image::thumbsDownOutline: return std::nullopt;
    case Assets::Image::thumbsUpOutline: return std::nullopt;
    case Assets::Image::thumbsUpFill: return std::nullopt;
    case Assets::Image::tool: return std::nullopt;
    case Assets::Image::trash: return std::nullopt;
  }
  return std::nullopt;  // unreachable
}

const ui::Node& Assets::image(Image image) {
  // One node per symbol and variable value; std::map keeps references stable as it grows.
  static std::mutex mutex;
  // The cache is created on the first call, and C++ guarantees that this happens once even with
  // several threads. Nothing here erases an entry, which is what lets callers hold the returned
  // reference. It grows to at most 41 nodes: 42 cases, with delete_ and trash sharing one.
  static std::map<std::pair<std::string, double>, ui::Node> images;
  // The lock covers the lookup and the insertion together, so two threads cannot both miss and
  // build the same node. It is released on return, when the caller keeps only a const reference to
  // an entry that stays in place.
  const std::lock_guard lock(mutex);
  const auto value = variableValue(image);
  // The -1.0 marks the absence of a variable value. It lies outside the 0 to 1 that
  // variableValue() returns, so a symbol without a value can never share a key with the same
  // symbol at 0. For example, graph25P gives ("chart.bar.xaxis", 0.25) and plus gives ("plus",
  // -1.0). The values are fixed literals, so comparing them exactly as doubles is reliable.
  std::pair<std::string, double> key{std::string(systemName(image)), value.value_or(-1.0)};
  auto found = images.find(key);
  if (found == images.end()) {
    // The node is built from the optional itself, not from the key's number, so the -1.0 marker
    // never reaches the image.
    found = images.emplace(key, ui::Image(key.first, value)).first;
  }
  return found->second;
}

// Each metronome icon maps to the case of the same name. The drawn symbol is decided later by
// systemName(): playPause stays playPause here and becomes "play.fill" there.
Assets::Image Assets::imageFor(MetronomeIcon icon) {
  switch (icon) {
    case MetronomeIcon::arrowDown: return Image::arrowDown;
    case MetronomeIcon::arrowUp: return Image::arrowUp;
    case MetronomeIcon::minus: return Image::minus;
    case MetronomeIcon::playPause: return Image::playPause;
    case MetronomeIcon::plus: return Image::plus;
    case MetronomeIcon::tapTempo: return Image::tapTempo;
  }
  return Image::playPause;  // unreachable
}

}  // namespace tarn
