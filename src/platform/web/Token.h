// Token: the secret of one launch. The server puts it into the address it prints and refuses every
// request that does not carry it, so only someone who can read that address (the user who started
// the program) can reach the page. 128 bits from the kernel's random source, as 32 lower-case hex
// digits. Never write it to a log. Immutable; any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/web/Expected.h"

namespace tarn::web {

class Token {
 public:
  static constexpr std::size_t kBytes = 16;

  /// A fresh token from getrandom(2). Fails only when the kernel gives no random bytes.
  [[nodiscard]] static Expected<Token> generate();

  /// The 32-character text form.
  const std::string& text() const { return text_; }

  /// True when `candidate` is this token. Takes the same time whatever prefix matches, so the
  /// token cannot be guessed one character at a time.
  bool matches(std::string_view candidate) const;

 private:
  explicit Token(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

}  // namespace tarn::web
