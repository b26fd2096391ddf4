// A large temporary array for building indexes. Big ones are mapped with
// huge pages where the system offers them: touching a fresh buffer of many
// small pages costs more than sorting it.
#pragma once

#include <cstddef>
#include <utility>

namespace vx::data {

// Raw memory of at least `bytes` bytes, not initialised; freed by Release.
void* AcquireBuffer(size_t bytes, size_t* mapped);
void ReleaseBuffer(void* p, size_t mapped);

// Invariant: holds exactly size() elements of trivially copyable T, not
// initialised until written.
template <typename T>
class BigArray {
 public:
  BigArray() = default;
  explicit BigArray(size_t n) : n_(n) {
    if (n > 0) p_ = static_cast<T*>(AcquireBuffer(n * sizeof(T), &mapped_));
  }
  ~BigArray() { ReleaseBuffer(p_, mapped_); }
  BigArray(BigArray&& o) noexcept { *this = std::move(o); }
  BigArray& operator=(BigArray&& o) noexcept {
    std::swap(p_, o.p_);
    std::swap(n_, o.n_);
    std::swap(mapped_, o.mapped_);
    return *this;
  }
  BigArray(const BigArray&) = delete;
  BigArray& operator=(const BigArray&) = delete;

  T* data() { return p_; }
  const T* data() const { return p_; }
  size_t size() const { return n_; }
  T& operator[](size_t i) { return p_[i]; }
  const T& operator[](size_t i) const { return p_[i]; }

 private:
  T* p_ = nullptr;
  size_t n_ = 0;
  size_t mapped_ = 0;
};

}  // namespace vx::data
