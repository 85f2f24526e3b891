#include "platform/foundation/Locale.h"

#include <unicode/locid.h>

#include <mutex>
#include <optional>

namespace tarn {
namespace {

struct DefaultLocale {
  std::mutex mutex;
  std::optional<Locale> locale;  // empty until first use or after a reset
  std::uint64_t generation = 1;
};

DefaultLocale& defaultLocale() {
  static DefaultLocale state;
  return state;
}

}  // namespace

Locale Locale::named(std::string_view identifier) {
  const std::string text(identifier);
  icu::Locale locale = icu::Locale::createCanonical(text.c_str());
  if (locale.isBogus()) return Locale(std::string());
  return Locale(locale.getName());
}

Locale Locale::current() {
  DefaultLocale& state = defaultLocale();
  std::lock_guard lock(state.mutex);
  // ICU's own default is read once here and never changed by this program.
  if (!state.locale) state.locale = Locale(icu::Locale::getDefault().getName());
  return *state.locale;
}

void Locale::setDefault(const Locale& locale) {
  DefaultLocale& state = defaultLocale();
  std::lock_guard lock(state.mutex);
  state.locale = locale;
  ++state.generation;
}

void Locale::resetDefault() {
  DefaultLocale& state = defaultLocale();
  std::lock_guard lock(state.mutex);
  state.locale.reset();
  ++state.generation;
}

std::uint64_t Locale::defaultGeneration() {
  DefaultLocale& state = defaultLocale();
  std::lock_guard lock(state.mutex);
  return state.generation;
}

}  // namespace tarn
