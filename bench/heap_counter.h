// Heap bytes the process holds, counted by the benchmark program's own malloc family, so a
// benchmark can report the peak of one call over what was held when it started. Counting is off
// until a benchmark turns it on; where the C library offers no way to wrap its allocator
// (anything but glibc, or a sanitizer build), HeapCounterAvailable() is false and nothing is
// counted.
#pragma once
#include <cstddef>

namespace zvbench {

bool HeapCounterAvailable();
// Starts counting from now: the peak becomes what is held at this moment.
void StartHeapPeak();
// The most bytes held since StartHeapPeak, less what was held then.
size_t HeapPeakSinceStart();
// Stops counting, so that the benchmarks run after this one pay nothing for it.
void StopHeapCount();

}  // namespace zvbench
