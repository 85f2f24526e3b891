// SaveFailure: why the user-defaults store could not write changes to disk: the disk (or the
// user's quota) is full, or another reason in the backing's own words ("attempt to write a
// readonly database", "disk I/O error"). The store keeps such changes in memory and tries again
// (UserDefaults.h). A plain value; any thread.
#pragma once

#include <string>

namespace tarn {

struct SaveFailure {
  enum class Cause { diskFull, other };

  Cause cause = Cause::other;
  /// The backing's description of the failure.
  std::string reason;

  /// The sentence shown to the user: "The disk is full: your changes are kept until they can be
  /// saved", or for any other cause "Your changes could not be saved (<reason>): they are kept
  /// until they can be saved".
  std::string userMessage() const {
    switch (cause) {
      case Cause::diskFull: return "The disk is full: your changes are kept until they can be saved";
      case Cause::other: break;
    }
    return "Your changes could not be saved (" + reason + "): they are kept until they can be saved";
  }

  friend bool operator==(const SaveFailure&, const SaveFailure&) = default;
};

}  // namespace tarn
