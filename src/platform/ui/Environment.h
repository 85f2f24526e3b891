// Environment: objects that every view below the Host's root can read by type (the app's
// Coordinator, for one), as views read environment objects. The Host owns one; set its objects
// before the first build. A lookup notes a read of that type's slot and setting it notes a
// change (ChangeTracker), so views that looked an object up rebuild when it is replaced.
// Main thread.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

#include "platform/reactive/ChangeTracker.h"

namespace tarn::ui {

class Environment {
 public:
  /// Makes `object` the environment's T, replacing an earlier one.
  template <class T>
  void set(std::shared_ptr<T> object) {
    Slot& slot = slots_[std::type_index(typeid(T))];
    slot.object = std::move(object);
    ChangeTracker::noteChange(slot.source);
  }
  /// The environment's T, or null when none was set.
  template <class T>
  std::shared_ptr<T> get() const {
    Slot& slot = slots_[std::type_index(typeid(T))];
    ChangeTracker::noteRead(slot.source);
    return std::static_pointer_cast<T>(slot.object);
  }

 private:
  struct Slot {
    std::shared_ptr<void> object;
    ChangeTracker::Source source = ChangeTracker::newSource();
  };
  // A lookup of a type not set yet makes its slot, so that setting it later is seen.
  mutable std::unordered_map<std::type_index, Slot> slots_;
};

}  // namespace tarn::ui
