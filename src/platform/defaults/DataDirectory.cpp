/*
 * Chooses the directory for the program's data and, as a separate step, creates it.
 * defaultDataDirectory() collects the inputs from the process and its user account, then leaves
 * the choice to dataDirectoryFromEnvironment(), which depends on its arguments alone. The path
 * that comes back may not exist yet; prepareDataDirectory() is the step that touches the disk.
 */
#include "platform/defaults/DataDirectory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace tarn {
namespace {

constexpr std::string_view kApplicationFolder = "tarn";

std::optional<std::string_view> environmentValue(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read once at start-up.
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

std::optional<std::string> accountHomeDirectory() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit, so a fixed size stands in.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  // An account that is not found is reported as return value 0 with a null result, so both are
  // tested.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr ||
      entry.pw_dir == nullptr) {
    return std::nullopt;
  }
  // pw_dir points into the local buffer, so the text is copied out before the buffer goes away.
  return std::string(entry.pw_dir);
}

}  // namespace

DefaultsResult<std::filesystem::path> dataDirectoryFromEnvironment(
    std::optional<std::string_view> xdgDataHome, std::optional<std::string_view> home) {
  // A relative value is passed over, not resolved: "data" with HOME "/home/a" gives
  // /home/a/.local/share/tarn.
  if (xdgDataHome && !xdgDataHome->empty() && xdgDataHome->front() == '/') {
    return std::filesystem::path(*xdgDataHome) / kApplicationFolder;
  }
  if (home && !home->empty() && home->front() == '/') {
    return std::filesystem::path(*home) / ".local" / "share" / kApplicationFolder;
  }
  return DefaultsError{"cannot find the data directory: neither XDG_DATA_HOME nor HOME is an "
                       "absolute path"};
}

DefaultsResult<std::filesystem::path> defaultDataDirectory() {
  std::optional<std::string_view> home = environmentValue("HOME");
  // Declared outside the if because home becomes a view into this string and is read after the
  // block.
  std::optional<std::string> accountHome;
  if (!home || home->empty()) {
    accountHome = accountHomeDirectory();
    if (accountHome) home = *accountHome;
  }
  return dataDirectoryFromEnvironment(environmentValue("XDG_DATA_HOME"), home);
}

DefaultsResult<std::filesystem::path> prepareDataDirectory(const std::filesystem::path& directory) {
  std::error_code error;
  if (std::filesystem::is_directory(directory, error)) return directory;
  if (std::filesystem::exists(directory, error)) {
    return DefaultsError{"the data directory '" + directory.string() + "' is not a directory"};
  }
  if (directory.has_parent_path()) {
    std::filesystem::create_directories(directory.parent_path(), error);
    if (error) {
      return DefaultsError{"cannot create the data directory '" + directory.string() +
                           "': " + error.message()};
    }
  }
  // EEXIST is let through because another process may create the directory after the checks above;
  // the is_directory test below then rejects anything that is not a directory.
  if (mkdir(directory.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
    return DefaultsError{"cannot create the data directory '" + directory.string() +
                         "': " + std::error_code(errno, std::generic_category()).message()};
  }
  if (!std::filesystem::is_directory(directory, error)) {
    return DefaultsError{"the data directory '" + directory.string() + "' is not a directory"};
  }
  // The umask may have taken the owner's bits away; owner-only access is what we want.
  std::filesystem::permissions(directory, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, error);
  return directory;
}

}  // namespace tarn
