// Environment: objects that every view below the Host's root can read by type (the app's
// Coordinator, for one), as views read environment objects. The Host owns one; set its objects
// before the first build. Main thread.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace tarn::ui {

class Environment {
 public:
  /// Makes `object` the environment's T, replacing an earlier one.
  template <class T>
  void set(std::shared_ptr<T> object) { objects_[std::type_index(typeid(T))] = std::move(object); }
  /// The environment's T, or null when none was set.
  template <class T>
  std::shared_ptr<T> get() const {
    auto found = objects_.find(std::type_index(typeid(T)));
    return found == objects_.end() ? nullptr : std::static_pointer_cast<T>(found->second);
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
};

}  // namespace tarn::ui
