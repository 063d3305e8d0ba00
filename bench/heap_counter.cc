#include "heap_counter.h"

#include <atomic>
#include <cstdint>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define ZV_BENCH_COUNT_HEAP 1
#include <malloc.h>
#endif

namespace zvbench {
namespace {

std::atomic<bool> counting{false};
std::atomic<int64_t> held{0};
std::atomic<int64_t> peak{0};

}  // namespace

#if defined(ZV_BENCH_COUNT_HEAP)

namespace {
void Took(void* block) {
  if (block == nullptr || !counting.load(std::memory_order_relaxed)) return;
  const int64_t now = held.fetch_add(static_cast<int64_t>(malloc_usable_size(block))) +
                      static_cast<int64_t>(malloc_usable_size(block));
  int64_t highest = peak.load(std::memory_order_relaxed);
  while (now > highest && !peak.compare_exchange_weak(highest, now)) {
  }
}

void Gave(void* block) {
  if (block != nullptr && counting.load(std::memory_order_relaxed))
    held.fetch_sub(static_cast<int64_t>(malloc_usable_size(block)));
}
}  // namespace

bool HeapCounterAvailable() { return true; }

#else

bool HeapCounterAvailable() { return false; }

#endif

// Blocks taken before counting started may be given back while it runs, so `held` is a
// difference against the start and may go below zero; the peak is measured from the start too.
void StartHeapPeak() {
  held.store(0);
  peak.store(0);
  counting.store(true);
}

void StopHeapCount() { counting.store(false); }

size_t HeapPeakSinceStart() {
  const int64_t highest = peak.load();
  return highest > 0 ? static_cast<size_t>(highest) : 0;
}

}  // namespace zvbench

#if defined(ZV_BENCH_COUNT_HEAP)

// glibc's own entry points, which the wrappers below hand every request to.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
  void* block = __libc_malloc(size);
  zvbench::Took(block);
  return block;
}

void* calloc(size_t count, size_t size) {
  void* block = __libc_calloc(count, size);
  zvbench::Took(block);
  return block;
}

void* realloc(void* block, size_t size) {
  zvbench::Gave(block);
  void* moved = __libc_realloc(block, size);
  // A failed realloc leaves the old block in place.
  zvbench::Took(moved != nullptr || size == 0 ? moved : block);
  return moved;
}

void free(void* block) {
  zvbench::Gave(block);
  __libc_free(block);
}

void* memalign(size_t alignment, size_t size) {
  void* block = __libc_memalign(alignment, size);
  zvbench::Took(block);
  return block;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
  void* block = memalign(alignment, size);
  if (block == nullptr) return 12;  // ENOMEM
  *out = block;
  return 0;
}
}

#endif
