// AllocationCounter: counts heap allocations and frees made on the calling thread while a counter is
// alive, to prove that the real-time audio path allocates nothing:
//
//     AllocationCounter counter;
//     device.pull(channels, 2, 256);
//     EXPECT_EQ(counter.count(), 0u);
//
// The counting replacements of operator new live in one test file per test program: that file
// defines TARN_DEFINE_ALLOCATION_COUNTER before including this header.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace tarn::test {

inline thread_local std::size_t* activeAllocationCount = nullptr;

class AllocationCounter {
 public:
  AllocationCounter() : previous_(activeAllocationCount) { activeAllocationCount = &count_; }
  ~AllocationCounter() { activeAllocationCount = previous_; }
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  std::size_t count() const { return count_; }

 private:
  std::size_t count_ = 0;
  std::size_t* previous_;
};

inline void countedFree(void* memory) noexcept {
  if (memory && activeAllocationCount) ++*activeAllocationCount;
  std::free(memory);
}

inline void* countedAllocation(std::size_t size) {
  if (activeAllocationCount) ++*activeAllocationCount;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace tarn::test

#ifdef TARN_DEFINE_ALLOCATION_COUNTER
void* operator new(std::size_t size) { return tarn::test::countedAllocation(size); }
void* operator new[](std::size_t size) { return tarn::test::countedAllocation(size); }
void operator delete(void* memory) noexcept { tarn::test::countedFree(memory); }
void operator delete[](void* memory) noexcept { tarn::test::countedFree(memory); }
void operator delete(void* memory, std::size_t) noexcept { tarn::test::countedFree(memory); }
void operator delete[](void* memory, std::size_t) noexcept { tarn::test::countedFree(memory); }
#endif
