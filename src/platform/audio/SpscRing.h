// SpscRing: a fixed-capacity single-producer single-consumer ring of trivially copyable items
// (pointers, here), private to the audio layer. One thread pushes, one thread pops, each without
// locks or allocation, so the real-time callback may be either end. The storage is allocated by
// the constructor (when preparing) and never again. Both push and pop are real-time safe.
// Unsupported: several producers or several consumers at once (callers serialise each end).
#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace tarn::audio {

template <typename T>
class SpscRing {
  static_assert(std::is_trivially_copyable_v<T>, "the ring copies items without constructors");

 public:
  /// Requires: capacity > 0.
  explicit SpscRing(std::size_t capacity)
      : size_(capacity + 1), slots_(std::make_unique<T[]>(capacity + 1)) {
    assert(capacity > 0 && "a ring needs room for one item");
  }
  SpscRing(const SpscRing&) = delete;
  SpscRing& operator=(const SpscRing&) = delete;

  std::size_t capacity() const { return size_ - 1; }

  /// Producer only. False when full (the item is not taken). Real-time safe.
  bool push(T item) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t next = tail + 1 == size_ ? 0 : tail + 1;
    if (next == head_.load(std::memory_order_acquire)) return false;
    slots_[tail] = item;
    tail_.store(next, std::memory_order_release);
    return true;
  }

  /// Consumer only. False when empty. Real-time safe.
  bool pop(T& item) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    item = slots_[head];
    head_.store(head + 1 == size_ ? 0 : head + 1, std::memory_order_release);
    return true;
  }

 private:
  const std::size_t size_;
  std::unique_ptr<T[]> slots_;
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace tarn::audio
