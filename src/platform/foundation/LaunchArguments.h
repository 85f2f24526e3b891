// LaunchArguments: the process's argument list, as main() received it, the program's path
// first. The program's switches (such as "UI_TESTING") are read from here; main() sets it once at
// start, and tests set their own list. Any thread (a lock guards the list); a read sees either
// the list before a concurrent set or the one after, never a mix.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarn {

class LaunchArguments {
 public:
  /// The current list (a copy). Empty until set.
  static std::vector<std::string> current();
  /// Replaces the list.
  static void set(std::vector<std::string> arguments);
  /// Replaces the list with main()'s arguments. Requires: argv holds argc non-null strings.
  static void set(int argc, const char* const* argv);
  /// True when some argument equals `argument` exactly (the program's path included).
  static bool contains(std::string_view argument);
};

}  // namespace tarn
