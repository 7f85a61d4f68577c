#pragma once

#include <cstddef>
#include <memory>

namespace lc {

// Room for values of T that is never filled in advance: its values are
// only those written to it, and pages never written take no memory, where a
// vector would write every one when it grows. A buffer grown loses what it
// held.
template <class T>
class UnfilledBuffer {
 public:
  // Makes room for at least `count` values.
  void Reserve(std::size_t count) {
    if (count <= size_) return;
    values_ = std::make_unique_for_overwrite<T[]>(count);
    size_ = count;
  }
  T* Data() { return values_.get(); }

 private:
  std::unique_ptr<T[]> values_;
  std::size_t size_ = 0;
};

}  // namespace lc
