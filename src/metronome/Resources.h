// Resources: where the program's shipped files (the beep sound) are found at run time: a
// "resources" folder beside the executable, one or two levels above it (the build tree), or in
// the source tree the program was built from. Any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tarn {

struct Resources {
  /// The folders searched, in order.
  static std::vector<std::filesystem::path> defaultDirectories();
  /// The first "<name>.<type>" that exists in `directories`; none when there is none.
  static std::optional<std::filesystem::path> find(std::string_view name, std::string_view type,
                                                   const std::vector<std::filesystem::path>& directories);
};

}  // namespace tarn
