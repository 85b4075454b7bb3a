// Result<T>: a value or an Error, returned by every operation that can fail.
// Built on std::variant rather than std::expected so that clang 14 (used for
// fuzzing) compiles it as well as g++.
#ifndef CODEBOOK_BASE_RESULT_H_
#define CODEBOOK_BASE_RESULT_H_

#include <string>
#include <utility>
#include <variant>

// One message text; the driver prints it and ends the run.
struct Error {
  std::string message;
};

template <class T>
class Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

// For operations that return nothing but may fail.
struct Ok {};
using Status = Result<Ok>;

#endif  // CODEBOOK_BASE_RESULT_H_
