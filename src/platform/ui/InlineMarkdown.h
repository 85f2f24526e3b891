// InlineMarkdown: text written in markdown, read for its inline elements only, into runs of
// attributed text (the Thanks letter). Links [label](target) and autolinks <https://...> become
// link runs showing their label; **strong** / __strong__ bold, *emphasis* / _emphasis_ italic,
// `code` code; a backslash escapes punctuation. White space is kept as written: line breaks and
// blank lines stay, and block syntax (headings, list markers, quotes) shows as plain characters.
// A delimiter without its partner stays literal text. Any thread.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/Node.h"
#include "platform/ui/TextRun.h"

namespace tarn::ui {

struct InlineMarkdown {
  /// The runs of `markdown`, adjacent runs of equal style merged; none when the text is not
  /// valid UTF-8 (the one error this reading has).
  [[nodiscard]] static std::optional<std::vector<TextRun>> parse(std::string_view markdown);
  /// A Text node of the parsed runs; an empty text when parsing fails.
  static Node text(std::string_view markdown);
};

}  // namespace tarn::ui
