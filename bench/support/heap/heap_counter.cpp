/*
 * Replaces the global allocation operators so that a block carries its size in a prefix, which
 * lets a release subtract exactly what the allocation added. The live and peak totals are atomics
 * shared by the threads and leave the prefix out.
 */
#include "bench/support/heap/heap_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

// A full maximum alignment, so that the address after the prefix is aligned as well as the one
// malloc gave.
constexpr std::size_t header = alignof(std::max_align_t);

void* counted_allocation(std::size_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(size + header));
  if (block == nullptr) throw std::bad_alloc{};
  *reinterpret_cast<std::size_t*>(block) = size;
  const std::size_t now = live_bytes += size;
  // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
  // has stored one at least as high.
  for (std::size_t peak = peak_bytes; now > peak && !peak_bytes.compare_exchange_weak(peak, now);) {
  }
  return block + header;
}

void counted_release(void* pointer) {
  if (pointer == nullptr) return;
  auto* block = static_cast<unsigned char*>(pointer) - header;
  live_bytes -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* pointer) noexcept { counted_release(pointer); }
void operator delete[](void* pointer) noexcept { counted_release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { counted_release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { counted_release(pointer); }

namespace quillon::bench {

std::size_t live_heap_bytes() { return live_bytes; }
std::size_t peak_heap_bytes() { return peak_bytes; }

std::size_t start_heap_peak() {
  const std::size_t now = live_bytes;
  peak_bytes = now;
  return now;
}

}  // namespace quillon::bench
