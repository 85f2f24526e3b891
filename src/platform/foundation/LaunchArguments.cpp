/*
 * Keeps one argument list behind a mutex, created on first use. Each reader copies or searches it
 * under the lock; the argc/argv form builds its list first and hands it to the other set, so the
 * lock is held only for the move.
 */
#include "platform/foundation/LaunchArguments.h"

#include <algorithm>
#include <cassert>
#include <mutex>

namespace tarn {
namespace {

struct Arguments {
  std::mutex mutex;
  std::vector<std::string> list;  // guarded by mutex
};

Arguments& arguments() {
  static Arguments state;
  return state;
}

}  // namespace

std::vector<std::string> LaunchArguments::current() {
  std::lock_guard lock(arguments().mutex);
  return arguments().list;
}

void LaunchArguments::set(std::vector<std::string> list) {
  std::lock_guard lock(arguments().mutex);
  arguments().list = std::move(list);
}

void LaunchArguments::set(int argc, const char* const* argv) {
  assert(argc >= 0 && (argc == 0 || argv != nullptr) && "argument vector missing");
  std::vector<std::string> list;
  // Clamped because a negative argc, converted to size_t, would ask for an enormous reservation
  // once asserts are compiled out.
  list.reserve(static_cast<std::size_t>(std::max(argc, 0)));
  for (int i = 0; i < argc; ++i) {
    assert(argv[i] != nullptr && "null argument");
    list.emplace_back(argv[i] != nullptr ? argv[i] : "");
  }
  set(std::move(list));
}

bool LaunchArguments::contains(std::string_view argument) {
  std::lock_guard lock(arguments().mutex);
  const auto& list = arguments().list;
  return std::find(list.begin(), list.end(), argument) != list.end();
}

}  // namespace tarn
