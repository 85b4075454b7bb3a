// Sizing of the one output buffer each filling operation builds. Counts and
// lengths come from the command line, so their products can pass what a
// string can hold; such a document, and a failed allocation, become an Error
// rather than an exception or a wrapped-around size.
#ifndef CODEBOOK_TYPST_BUFFER_H_
#define CODEBOOK_TYPST_BUFFER_H_

#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/result.h"

namespace codebook::typst {

inline constexpr std::string_view kTooLarge = "документ не помещается в память";

// A byte count that remembers whether any step overflowed.
class BufferSize {
 public:
  explicit BufferSize(std::size_t bytes) : bytes_(bytes) {}

  BufferSize& add(std::size_t bytes) {
    overflow_ |= __builtin_add_overflow(bytes_, bytes, &bytes_);
    return *this;
  }
  BufferSize& add(std::size_t bytes, std::size_t times) {
    std::size_t product;
    overflow_ |= __builtin_mul_overflow(bytes, times, &product);
    return add(product);
  }

  bool fits() const { return !overflow_ && bytes_ <= std::string().max_size(); }
  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t bytes_;
  bool overflow_ = false;
};

// Runs fill, turning the exceptions a string can throw into an Error so that
// none leaves a filling operation (the rule is written at main() in
// src/main.cc).
template <class Fill>
Result<std::string> withoutThrowing(Fill fill) {
  try {
    return fill();
  } catch (const std::length_error&) {
    return Error{std::string(kTooLarge)};
  } catch (const std::bad_alloc&) {
    return Error{std::string(kTooLarge)};
  }
}

}  // namespace codebook::typst

#endif  // CODEBOOK_TYPST_BUFFER_H_
