/*
 * Candidate folders are built from the running executable's location, then searched in order, so
 * earlier folders win. File system errors are collected in error codes instead of thrown, and
 * simply leave a folder out or a file unfound.
 */
#include "metronome/Resources.h"

#include <string>
#include <system_error>

namespace tarn {

std::vector<std::filesystem::path> Resources::defaultDirectories() {
  std::vector<std::filesystem::path> directories;
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    auto folder = executable.parent_path();
    // For /a/build/bin/app this adds /a/build/bin/resources, /a/build/resources and /a/resources,
    // nearest first.
    for (int level = 0; level < 3 && !folder.empty(); ++level) {
      directories.push_back(folder / "resources");
      folder = folder.parent_path();
    }
  }
#ifdef TARN_SOURCE_DIR
  directories.push_back(std::filesystem::path(TARN_SOURCE_DIR) / "resources");
#endif
  return directories;
}

std::optional<std::filesystem::path> Resources::find(
    std::string_view name, std::string_view type,
    const std::vector<std::filesystem::path>& directories) {
  const std::string file = std::string(name) + "." + std::string(type);
  for (const auto& directory : directories) {
    std::error_code error;
    const auto path = directory / file;
    if (std::filesystem::is_regular_file(path, error)) return path;
  }
  return std::nullopt;
}

}  // namespace tarn
