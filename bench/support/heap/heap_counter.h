#pragma once
// Live and peak heap bytes of the process, counted by replaced global allocation functions. Only
// the benchmarks that link quillon_bench_heap count; the others keep the plain allocator.
//
//   const std::size_t before = bench::start_heap_peak();
//   work();
//   const std::size_t grown = bench::peak_heap_bytes() - before;  // the work's peak above `before`

#include <cstddef>

namespace quillon::bench {

std::size_t live_heap_bytes();
std::size_t peak_heap_bytes();
// Sets the peak to the live bytes and answers them.
std::size_t start_heap_peak();

}  // namespace quillon::bench
