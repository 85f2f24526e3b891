// ScopedLocale: sets the process's default locale for one test and restores the previous one
// when it goes out of scope.
#pragma once

#include <string>

#include "platform/foundation/Locale.h"

namespace tarn::testing {

class ScopedLocale {
 public:
  explicit ScopedLocale(const std::string& identifier) : previous_(Locale::current()) {
    Locale::setDefault(Locale::named(identifier));
  }
  ~ScopedLocale() { Locale::setDefault(previous_); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  Locale previous_;
};

}  // namespace tarn::testing
