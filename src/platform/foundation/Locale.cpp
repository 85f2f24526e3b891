/*
 * Turns identifiers into ICU's canonical names and keeps the process default in one
 * ProcessDefault, through which reading, setting, resetting and the generation count all go.
 */
#include "platform/foundation/Locale.h"

#include <unicode/locid.h>

#include "platform/foundation/ProcessDefault.h"

namespace tarn {
namespace {

ProcessDefault<Locale>& defaultLocale() {
  static ProcessDefault<Locale> state;
  return state;
}

}  // namespace

Locale Locale::named(std::string_view identifier) {
  const std::string text(identifier);
  icu::Locale locale = icu::Locale::createCanonical(text.c_str());
  // A bogus ICU locale has no usable name, so it becomes the empty identifier, the one used for
  // root.
  if (locale.isBogus()) return Locale(std::string());
  return Locale(locale.getName());
}

Locale Locale::current() {
  // ICU's own default is read once here and never changed by this program.
  return defaultLocale().get([] { return Locale(icu::Locale::getDefault().getName()); });
}

void Locale::setDefault(const Locale& locale) { defaultLocale().set(locale); }

void Locale::resetDefault() { defaultLocale().reset(); }

std::uint64_t Locale::defaultGeneration() { return defaultLocale().generation(); }

}  // namespace tarn
