// ThanksViewModel: the Thanks tab's content: the title "Thanks!" and a short letter to the
// people who use the program, written in markdown with paragraphs and inline links and read
// afresh at every use for its inline elements only (white space kept as written; block syntax
// shown as typed). A letter that cannot be read shows as an empty text. Nothing in it changes.
// Made once at start-up by TabViewModel. Main thread (the views that read it).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/TextRun.h"

namespace tarn {

class ThanksViewModel {
 public:
  ThanksViewModel() = default;
  ThanksViewModel(const ThanksViewModel&) = delete;
  ThanksViewModel& operator=(const ThanksViewModel&) = delete;

  const std::string& navigationTitle() const { return navigationTitle_; }
  /// The letter's markdown text, as compiled in.
  static std::string_view letterText();
  /// The letter as attributed text runs, parsed at every call; empty when parsing fails.
  std::vector<ui::TextRun> letter() const;
  /// The runs of `markdown` read as the letter is; empty when parsing fails.
  static std::vector<ui::TextRun> parseLetter(std::string_view markdown);

 private:
  const std::string navigationTitle_ = "Thanks!";
};

}  // namespace tarn
