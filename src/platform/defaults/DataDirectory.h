// DataDirectory: where the program keeps its data. By default `$XDG_DATA_HOME/tarn`, or
// `~/.local/share/tarn` when XDG_DATA_HOME is unset, empty or not an absolute path (as the XDG
// base-directory rules say); the program's --data-dir names another. The directory is created on
// first use, with owner-only access (0700), its missing parents with the usual permissions; an
// existing directory is used as it is. Any thread; reads the environment, touches only the
// directory it prepares.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/defaults/DefaultsError.h"

namespace tarn {

/// The default data directory from the two environment values (none when unset). Fails only
/// when neither gives an absolute path.
[[nodiscard]] DefaultsResult<std::filesystem::path> dataDirectoryFromEnvironment(
    std::optional<std::string_view> xdgDataHome, std::optional<std::string_view> home);

/// The default data directory of this process: XDG_DATA_HOME, else HOME, else the home directory
/// of the user's account. Does not create it.
[[nodiscard]] DefaultsResult<std::filesystem::path> defaultDataDirectory();

/// Makes sure `directory` exists as a directory, creating it with mode 0700 (and its parents)
/// when missing. Fails with a message naming the path when it cannot be created or is a file.
[[nodiscard]] DefaultsResult<std::filesystem::path> prepareDataDirectory(
    const std::filesystem::path& directory);

}  // namespace tarn
