/*
 * Feeds short Markdown strings to InlineMarkdown::parse and compares the resulting runs with
 * hand-built lists, so splitting, styling and links are checked together. Bold, italic, code and
 * links become separate runs, while block markup and unmatched markers stay in the plain text.
 * Input that is not valid UTF-8 gives an empty optional from parse and an empty node from text.
 */
#include "platform/ui/InlineMarkdown.h"

#include <gtest/gtest.h>

namespace tarn::ui {
namespace {

// Starts from a plain run so that the fields not set here keep the values plain() gives them,
// which the equality check below also compares.
TextRun styled(std::string text, bool bold, bool italic, bool code = false) {
  TextRun run = TextRun::plain(std::move(text));
  run.bold = bold;
  run.italic = italic;
  run.code = code;
  return run;
}

TEST(InlineMarkdown, ReadsInlineElementsAndKeepsEverythingElseAsWritten) {
  struct Case {
    const char* markdown;
    std::vector<TextRun> want;
  };
  // Text between two markers forms one run, so plain text with nothing to style stays whole, line
  // breaks included. A link title is dropped, parentheses may nest inside an address, and an empty
  // string gives no runs rather than one empty run.
  const Case cases[] = {
      {"Dear friend,\n\nthank you.\nReally.", {TextRun::plain("Dear friend,\n\nthank you.\nReally.")}},
      {"# Not a heading\n- not a list", {TextRun::plain("# Not a heading\n- not a list")}},
      {"Read [the story](https://example.org/a_(b)) now",
       {TextRun::plain("Read "), TextRun::linked("the story", "https://example.org/a_(b)"), TextRun::plain(" now")}},
      {"[titled](https://example.org \"Title\")", {TextRun::linked("titled", "https://example.org")}},
      {"<https://example.org>", {TextRun::linked("https://example.org", "https://example.org")}},
      {"**loud** and *soft* and `x*y`",
       {styled("loud", true, false), TextRun::plain(" and "), styled("soft", false, true), TextRun::plain(" and "),
        styled("x*y", false, false, true)}},
      {"__strong__ snake_case_name _em_",
       {styled("strong", true, false), TextRun::plain(" snake_case_name "), styled("em", false, true)}},
      {"2 * 3 * 4 and a lone * star", {TextRun::plain("2 * 3 * 4 and a lone * star")}},
      {"\\*not emphasis\\* and [no link] (here)", {TextRun::plain("*not emphasis* and [no link] (here)")}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markdown);
    auto runs = InlineMarkdown::parse(c.markdown);
    ASSERT_TRUE(runs.has_value());
    EXPECT_EQ(*runs, c.want);
  }
}

TEST(InlineMarkdown, EmphasisInsideALinkKeepsTheLink) {
  auto runs = *InlineMarkdown::parse("[a **b**](u)");
  // Asserted rather than expected, because runs[1] below needs a second run to exist.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].text, "b");
  EXPECT_TRUE(runs[1].bold);
  EXPECT_EQ(runs[1].link, "u");
}

TEST(InlineMarkdown, TextThatIsNotUtf8GivesNothingAndAnEmptyText) {
  // In UTF-8 the byte E9 opens a three-byte sequence, and here the string ends right after it.
  EXPECT_FALSE(InlineMarkdown::parse("caf\xE9").has_value());
  const Node text = InlineMarkdown::text("caf\xE9");
  EXPECT_EQ(text.textValue(), "");
  EXPECT_FALSE(text.accepts(Action::OpenLink));
  EXPECT_TRUE(InlineMarkdown::text("see [this](https://x.org)").accepts(Action::OpenLink));
}

}  // namespace
}  // namespace tarn::ui
