// Result<T>: a value or an Error, returned by every operation that can fail.
// Built on std::variant rather than std::expected so that clang 14 (used for
// fuzzing) compiles it as well as g++.
#ifndef CODEBOOK_BASE_RESULT_H_
#define CODEBOOK_BASE_RESULT_H_

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace codebook {

// One message text; the driver prints it and ends the run. No caller acts
// on what went wrong beyond reporting it: where a failure is no failure (a
// missing file when a free name is sought) the platform layer tells so from
// the system's own code before any Error is made.
struct [[nodiscard]] Error {
  std::string message;
};

// A failed system call in the form every such message has:
// "op subject: system message", or "op: system message" without a subject.
inline Error formatSystemError(std::string_view op, std::string_view subject,
                               std::string_view systemMessage) {
  std::string message(op);
  if (!subject.empty()) message.append(" ").append(subject);
  message.append(": ").append(systemMessage);
  return Error{std::move(message)};
}

// Dropping one unread would lose its error: the compiler says so.
template <class T>
class [[nodiscard]] Result {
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

}  // namespace codebook

// Declares `name` holding the value of the Result `expr`, or returns that
// Result's error from the calling function. The one helper for passing an
// error on; it is a statement, so it cannot stand where an expression goes.
#define TRY_ASSIGN(name, expr)                      \
  auto name##_result = (expr);                      \
  if (!name##_result) return name##_result.error(); \
  auto name = std::move(name##_result).value()

#endif  // CODEBOOK_BASE_RESULT_H_
