#include "data/index_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace vx::data {

namespace {

constexpr size_t kHuge = size_t{2} << 20;

}  // namespace

// Small buffers come from malloc (mapped = 0). Large ones are mapped with
// an extra huge page so that the part used can start on a huge-page
// boundary; the start of the mapping is kept in front of the buffer.
void* AcquireBuffer(size_t bytes, size_t* mapped) {
  if (bytes < 4 * kHuge) {
    *mapped = 0;
    void* p = std::malloc(bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  const size_t total = bytes + 2 * kHuge;
  void* m = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t base = reinterpret_cast<uintptr_t>(m);
  const uintptr_t start = (base + kHuge + kHuge - 1) & ~(kHuge - 1);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
#endif
  reinterpret_cast<uintptr_t*>(start)[-1] = base;
  *mapped = total;
  return reinterpret_cast<void*>(start);
}

void ReleaseBuffer(void* p, size_t mapped) {
  if (p == nullptr) return;
  if (mapped == 0) {
    std::free(p);
    return;
  }
  const uintptr_t base = reinterpret_cast<uintptr_t*>(p)[-1];
  munmap(reinterpret_cast<void*>(base), mapped);
}

}  // namespace vx::data
