// NavigationPath: the screens pushed on a navigation stack, as a list of values of any
// equality-comparable type (the app's navigation values). The stack shows the screen that its
// destination for the last value's type builds. A plain copyable value; comparing two paths
// compares their values. Main thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace tarn::ui {

/// One type-erased navigation value.
class PathValue {
 public:
  template <class T>
  static PathValue make(T value) {
    return PathValue(std::type_index(typeid(T)), typeNameOf(typeid(T)),
                     std::make_shared<const T>(std::move(value)),
                     [](const void* a, const void* b) {
                       return *static_cast<const T*>(a) == *static_cast<const T*>(b);
                     });
  }

  std::type_index type() const { return type_; }
  /// Readable name of the value's type, for log lines.
  const std::string& typeName() const { return typeName_; }
  /// The value when it is a T, else nullptr.
  template <class T>
  const T* get() const {
    return type_ == std::type_index(typeid(T)) ? static_cast<const T*>(value_.get()) : nullptr;
  }

  friend bool operator==(const PathValue& a, const PathValue& b) {
    return a.type_ == b.type_ && a.equal_(a.value_.get(), b.value_.get());
  }

  static std::string typeNameOf(const std::type_info& type);

 private:
  using Equal = bool (*)(const void*, const void*);
  PathValue(std::type_index type, std::string name, std::shared_ptr<const void> value, Equal equal)
      : type_(type), typeName_(std::move(name)), value_(std::move(value)), equal_(equal) {}

  std::type_index type_;
  std::string typeName_;
  std::shared_ptr<const void> value_;
  Equal equal_;
};

class NavigationPath {
 public:
  template <class T>
  void append(T value) { values_.push_back(PathValue::make(std::move(value))); }
  void append(PathValue value) { values_.push_back(std::move(value)); }
  /// Removes the last `count` values; fewer when the path is shorter.
  void removeLast(std::size_t count = 1);

  std::size_t count() const { return values_.size(); }
  bool isEmpty() const { return values_.empty(); }
  const PathValue& operator[](std::size_t index) const { return values_[index]; }
  const std::vector<PathValue>& values() const { return values_; }

  friend bool operator==(const NavigationPath&, const NavigationPath&) = default;

 private:
  std::vector<PathValue> values_;
};

}  // namespace tarn::ui
