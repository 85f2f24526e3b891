/*
 * Holds the letter as one compile-time markdown literal and turns it into text runs on demand. The
 * instance method and the static parser share one path, so other markdown can be read under the
 * same rules as the letter.
 */
#include "app/ThanksViewModel.h"

#include <optional>

#include "platform/ui/InlineMarkdown.h"

namespace tarn {

namespace {

// The page keeps the letter's white space: each paragraph is one line (the literal is split only
// for the source), and blank lines separate paragraphs.
constexpr std::string_view kLetter =
    "Hello, and thank you for practising with Tarn.\n"
    "\n"
    "I started writing this program because I wanted one quiet place for my own practice: a "
    "metronome that is always at hand, a timer that keeps me honest, and a journal that shows, "
    "week after week, that the small daily sessions add up.\n"
    "\n"
    "Everything you record stays on your computer. There is no account, no tracking and nothing "
    "to sign up for, and Tarn itself never connects to the internet.\n"
    "\n"
    "If you want to read about practising on purpose, the encyclopedia's article on "
    "[practice as a way of learning](https://en.wikipedia.org/wiki/Practice_(learning_method)) is "
    "where I would begin, and the [history of the metronome](https://en.wikipedia.org/wiki/Metronome) "
    "is worth a few minutes too.\n"
    "\n"
    "Keep going. The music is worth it.";

}  // namespace

// The view points at a constant with static lifetime, so callers may keep it without copying.
std::string_view ThanksViewModel::letterText() { return kLetter; }

std::vector<ui::TextRun> ThanksViewModel::parseLetter(std::string_view markdown) {
  std::optional<std::vector<ui::TextRun>> runs = ui::InlineMarkdown::parse(markdown);
  // A failed parse becomes an empty vector, so callers can't tell it from markdown that gave no
  // runs; on success the runs are moved out of the optional, not copied.
  return runs ? std::move(*runs) : std::vector<ui::TextRun>{};
}

std::vector<ui::TextRun> ThanksViewModel::letter() const { return parseLetter(kLetter); }

}  // namespace tarn
