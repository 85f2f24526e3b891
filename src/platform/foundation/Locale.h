// Locale: the language and region that shown dates and durations follow ("en_US", "de_DE"),
// backed by ICU. A small value. The process has one default locale, read from the environment
// (LC_ALL, LC_MESSAGES, LANG) on first use; tests fix it with setDefault (the test runner sets
// LANG=en_US.UTF-8). Any thread: the default is guarded by a lock. Unsupported: per-category
// locales (one locale serves dates, numbers and unit names alike).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

class Locale {
 public:
  /// A locale from an identifier such as "en_US", "de-DE" or "en_US.UTF-8" (kept in ICU's
  /// canonical form, "de_DE", "en_US"). An identifier ICU has no data for formats with the data
  /// of its nearest parent, at worst the language-neutral root locale.
  static Locale named(std::string_view identifier);

  /// The process's default locale.
  static Locale current();
  /// Replaces the process's default locale (tests; nothing in the program changes it).
  static void setDefault(const Locale& locale);
  /// Goes back to the locale of the environment.
  static void resetDefault();
  /// Changes each time the default locale is set (see TimeZone::defaultGeneration).
  static std::uint64_t defaultGeneration();

  /// ICU's canonical identifier ("en_US"); empty for the root locale.
  const std::string& identifier() const { return identifier_; }

  friend bool operator==(const Locale&, const Locale&) = default;

 private:
  explicit Locale(std::string identifier) : identifier_(std::move(identifier)) {}
  std::string identifier_;
};

}  // namespace tarn
