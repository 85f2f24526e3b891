/*
 * Implements the readable type names and the popping of navigation values.
 */
#include "platform/ui/NavigationPath.h"

#include <cxxabi.h>

#include <cstdlib>

namespace tarn::ui {

std::string PathValue::typeNameOf(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : type.name();
  // Frees the malloc'ed buffer after its text was copied; a null pointer is harmless.
  std::free(demangled);
  return name;
}

void NavigationPath::removeLast(std::size_t count) {
  // Clamped: removing 5 from 2 values removes 2.
  const std::size_t removed = count < values_.size() ? count : values_.size();
  values_.erase(values_.end() - static_cast<std::ptrdiff_t>(removed), values_.end());
}

}  // namespace tarn::ui
