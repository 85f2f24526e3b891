/*
 * Turns inline Markdown into a flat list of styled text runs. The text is first checked as UTF-8,
 * then scanned once from left to right: plain characters gather in a buffer, which is written out
 * before each styled stretch so that runs keep the order of the text. Links and emphasis parse
 * their inner text by recursion with a changed copy of the style, and all levels append to the
 * same list. A mark that finds no partner stays in the text as it was typed, so only invalid UTF-8
 * makes parsing fail.
 */
#include "platform/ui/InlineMarkdown.h"

#include <cstring>
#include <string>

#include "platform/ui/Views.h"

namespace tarn::ui {

namespace {

// The high bits of the lead byte give the length, and the bytes after it must start with the bits
// 10. For E2 82 AC, 0xE2 >> 4 is 0xE, so two more bytes are checked; a lone 0x82 fits no lead
// pattern and fails.
bool isValidUtf8(std::string_view text) {
  std::size_t index = 0;
  while (index < text.size()) {
    const auto byte = static_cast<unsigned char>(text[index]);
    std::size_t length = 0;
    if (byte < 0x80) length = 1;
    else if ((byte >> 5) == 0x6) length = 2;
    else if ((byte >> 4) == 0xE) length = 3;
    else if ((byte >> 3) == 0x1E) length = 4;
    else return false;
    // Must come before the loop below, which would read past the end for a sequence cut short.
    if (index + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[index + k]) >> 6) != 0x2) return false;
    index += length;
  }
  return true;
}

// The test c > 0 keeps out the zero byte, for which strchr would return the string's terminator
// instead of null.
bool isPunctuation(char c) { return c > 0 && std::strchr("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", c) != nullptr; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isWordCharacter(char c) {
  // Bytes from 0x80 up count as word characters, so an underscore beside a non-ASCII letter is
  // treated as inside a word.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
}

struct Style {
  bool bold = false;
  bool italic = false;
  std::optional<std::string> link;
};

class Parser {
 public:
  // Keeps a reference to `out`, which must outlive the parser.
  explicit Parser(std::vector<TextRun>& out) : out_(out) {}

  void parse(std::string_view text, const Style& style) {
    std::string buffer;
    auto flush = [&] {
      if (!buffer.empty()) emit(buffer, style, false);
      buffer.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      // A backslash before anything but punctuation is kept as text.
      if (c == '\\' && i + 1 < text.size() && isPunctuation(text[i + 1])) {
        buffer += text[i + 1];
        i += 2;
        continue;
      }
      if (c == '`') {
        const std::size_t run = runLength(text, i, '`');
        // Only a run of the same length closes a code span: in ``a`b`` the single backtick is
        // content. The content is emitted raw, without escapes or nested marks.
        const std::size_t close = findBacktickRun(text, i + run, run);
        if (close != std::string_view::npos) {
          flush();
          emit(std::string(text.substr(i + run, close - i - run)), style, true);
          i = close + run;
          continue;
        }
        // The whole unclosed run becomes text, so that a shorter part of it is not tried as an
        // opener.
        buffer.append(text.substr(i, run));
        i += run;
        continue;
      }
      if (c == '[') {
        std::size_t labelEnd = 0, urlStart = 0, urlEnd = 0, after = 0;
        if (matchLink(text, i, labelEnd, urlStart, urlEnd, after)) {
          flush();
          Style linked = style;
          linked.link = std::string(text.substr(urlStart, urlEnd - urlStart));
          // The label inherits the surrounding style, so a link inside bold text is bold too.
          parse(text.substr(i + 1, labelEnd - i - 1), linked);
          i = after;
          continue;
        }
      }
      if (c == '<') {
        const std::size_t close = text.find('>', i + 1);
        if (close != std::string_view::npos) {
          const std::string_view inside = text.substr(i + 1, close - i - 1);
          const auto colon = inside.find(':');
          const bool hasSpace = inside.find_first_of(" \t\n<") != std::string_view::npos;
          // At least two characters must precede the colon: <ab:c> becomes a link, <a:b> stays
          // text.
          if (colon != std::string_view::npos && colon >= 2 && !hasSpace) {
            flush();
            Style linked = style;
            linked.link = std::string(inside);
            emit(std::string(inside), linked, false);
            i = close + 1;
            continue;
          }
        }
      }
      if (c == '*' || c == '_') {
        const std::size_t run = runLength(text, i, c);
        // An underscore after a word character opens nothing, which keeps names such as snake_case
        // whole.
        const bool opens = i + run < text.size() && !isSpace(text[i + run]) &&
                           (c == '*' || i == 0 || !isWordCharacter(text[i - 1]));
        if (opens) {
          const std::size_t width = run >= 2 ? 2 : 1;
          const std::size_t close = findCloser(text, i + width, c, width);
          if (close != std::string_view::npos) {
            flush();
            Style inner = style;
            if (width == 2) inner.bold = true;
            else inner.italic = true;
            parse(text.substr(i + width, close - i - width), inner);
            i = close + width;
            continue;
          }
        }
        buffer.append(text.substr(i, run));
        i += run;
        continue;
      }
      buffer += c;
      ++i;
    }
    flush();
  }

 private:
  static std::size_t runLength(std::string_view text, std::size_t at, char c) {
    std::size_t end = at;
    while (end < text.size() && text[end] == c) ++end;
    return end - at;
  }

  // Steps over runs of another length as a whole, so part of a longer run never matches.
  static std::size_t findBacktickRun(std::string_view text, std::size_t from, std::size_t length) {
    for (std::size_t i = from; i < text.size();) {
      if (text[i] != '`') {
        ++i;
        continue;
      }
      const std::size_t run = runLength(text, i, '`');
      if (run == length) return i;
      i += run;
    }
    return std::string_view::npos;
  }

  // A closing delimiter of `width` characters `c`, right after a non-space, with content between.
  static std::size_t findCloser(std::string_view text, std::size_t from, char c, std::size_t width) {
    for (std::size_t i = from; i + width <= text.size(); ++i) {
      if (text[i] == '\\') {
        ++i;
        continue;
      }
      if (text[i] == '`') {
        const std::size_t run = runLength(text, i, '`');
        const std::size_t close = findBacktickRun(text, i + run, run);
        // Marks inside a code span cannot close emphasis. The loop's own ++i makes up for the -1.
        if (close != std::string_view::npos) i = close + run - 1;
        continue;
      }
      // Skipping i == from rules out empty content and keeps text[i - 1] within the content.
      if (text[i] != c || i == from || isSpace(text[i - 1])) continue;
      const std::size_t run = runLength(text, i, c);
      if (width == 1 && run == 2) {
        ++i;  // a strong delimiter inside emphasis: skip it whole
        continue;
      }
      if (run < width) continue;
      const std::size_t end = i + width;
      // In _a_b_ the middle underscore is followed by a word character, so the last one closes and
      // the content is a_b.
      if (c == '_' && end < text.size() && isWordCharacter(text[end])) continue;
      return i;
    }
    // The caller then keeps the opening marks as text.
    return std::string_view::npos;
  }

  // [label](url): the label may hold balanced brackets; the url ends at white space or the
  // closing parenthesis (balanced parentheses inside are kept); an optional "title" is dropped.
  static bool matchLink(std::string_view text, std::size_t open, std::size_t& labelEnd, std::size_t& urlStart,
                        std::size_t& urlEnd, std::size_t& after) {
    // The bracket at `open` raises the depth to 1, so the loop stops at its partner. The output
    // values are meaningful only when the result is true, since a later failure leaves some of
    // them set.
    int depth = 0;
    std::size_t i = open;
    for (; i < text.size(); ++i) {
      if (text[i] == '\\') {
        ++i;
        continue;
      }
      if (text[i] == '[') ++depth;
      if (text[i] == ']' && --depth == 0) break;
    }
    if (i >= text.size() || i + 1 >= text.size() || text[i + 1] != '(') return false;
    labelEnd = i;
    std::size_t j = i + 2;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    urlStart = j;
    int parens = 0;
    for (; j < text.size(); ++j) {
      if (isSpace(text[j])) break;
      if (text[j] == '(') ++parens;
      if (text[j] == ')') {
        if (parens == 0) break;
        --parens;
      }
    }
    urlEnd = j;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j < text.size() && text[j] == '"') {
      const std::size_t titleEnd = text.find('"', j + 1);
      if (titleEnd == std::string_view::npos) return false;
      j = titleEnd + 1;
      while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    }
    // An empty url is refused too, and the caller then treats the opening bracket as plain text.
    if (j >= text.size() || text[j] != ')' || urlEnd == urlStart) return false;
    after = j + 1;
    return true;
  }

  void emit(std::string text, const Style& style, bool code) {
    TextRun run = TextRun::plain(std::move(text));
    run.bold = style.bold;
    run.italic = style.italic;
    run.link = style.link;
    run.code = code;
    // Joins neighbours of equal style: _a_*b* gives one italic run, ab, not two.
    if (!out_.empty() && out_.back().sameAttributes(run)) {
      out_.back().text += run.text;
      return;
    }
    out_.push_back(std::move(run));
  }

  std::vector<TextRun>& out_;
};

}  // namespace

// Empty input gives an empty list, not nullopt.
std::optional<std::vector<TextRun>> InlineMarkdown::parse(std::string_view markdown) {
  if (!isValidUtf8(markdown)) return std::nullopt;
  std::vector<TextRun> runs;
  Parser(runs).parse(markdown, Style{});
  return runs;
}

Node InlineMarkdown::text(std::string_view markdown) {
  auto runs = parse(markdown);
  // Invalid UTF-8 shows as a text without runs; a caller that must tell it from empty input needs
  // parse().
  return Text(runs ? *runs : std::vector<TextRun>{});
}

}  // namespace tarn::ui
