// ProcessDefault<T>: the one process-wide default value behind TimeZone::current() and
// Locale::current(). The value is made on first use (or first use after a reset) and can be set
// by tests; every set and reset moves a generation, read without a lock, so objects bound to the
// default (the per-thread calendar, the formatters) see cheaply when to re-read it. Any thread.
// Private to the foundation library.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace tarn {

template <class T>
class ProcessDefault {
 public:
  /// The value; `make()` gives it when there is none yet. `make` runs under the lock.
  template <class Make>
  T get(Make make) {
    std::lock_guard lock(mutex_);
    if (!value_) value_ = make();
    return *value_;
  }
  void set(const T& value) {
    std::lock_guard lock(mutex_);
    value_ = value;
    generation_.fetch_add(1);
  }
  /// Forgets the value, so the next get() makes it again.
  void reset() {
    std::lock_guard lock(mutex_);
    value_.reset();
    generation_.fetch_add(1);
  }
  std::uint64_t generation() const { return generation_.load(); }

 private:
  std::mutex mutex_;
  std::optional<T> value_;  // guarded by mutex_
  std::atomic<std::uint64_t> generation_{1};
};

}  // namespace tarn
