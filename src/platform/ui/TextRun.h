// TextRun: one run of attributed text: plain text, an inline system image, or a link, with
// bold, italic and code styling. Text nodes made from runs carry them as their "runs" prop.
// A plain value; any thread.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tarn::ui {

struct TextRun {
  std::string text;
  std::optional<std::string> systemImage;  // an inline image instead of text
  std::optional<std::string> link;         // the run is a link to this URL
  bool bold = false;
  bool italic = false;
  bool code = false;

  static TextRun plain(std::string text) { TextRun run; run.text = std::move(text); return run; }
  static TextRun image(std::string systemName) { TextRun run; run.systemImage = std::move(systemName); return run; }
  static TextRun linked(std::string text, std::string url) {
    TextRun run = plain(std::move(text));
    run.link = std::move(url);
    return run;
  }

  /// Same styling and link (the text may differ): adjacent runs like this merge.
  bool sameAttributes(const TextRun& other) const {
    return !systemImage && !other.systemImage && link == other.link && bold == other.bold &&
           italic == other.italic && code == other.code;
  }
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

}  // namespace tarn::ui
