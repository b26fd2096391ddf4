// Expected failures as values: a Status says what went wrong and where, a
// Result<T> carries either a value or a failed Status.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vx {

enum class Code { ok, not_found, locked, corrupt, io, invalid, exists, cancelled };

// What an operation reports. ok() is the only success; every failure has a
// code and a message that names the file (and offset) where that applies,
// and the context frames ("beim Aktualisieren von BUCHEN.NTX") the layers it
// passed on the way up added, the innermost first.
class Status {
 public:
  Status() = default;
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  static Status Ok() { return {}; }
  static Status NotFound(std::string m) { return {Code::not_found, std::move(m)}; }
  static Status Locked(std::string m) { return {Code::locked, std::move(m)}; }
  static Status Corrupt(std::string m) { return {Code::corrupt, std::move(m)}; }
  static Status Io(std::string m) { return {Code::io, std::move(m)}; }
  static Status Invalid(std::string m) { return {Code::invalid, std::move(m)}; }
  static Status Exists(std::string m) { return {Code::exists, std::move(m)}; }
  static Status Cancelled(std::string m) { return {Code::cancelled, std::move(m)}; }

  bool ok() const { return code_ == Code::ok; }
  explicit operator bool() const { return ok(); }
  Code code() const { return code_; }
  const std::string& message() const { return message_; }
  const std::vector<std::string>& context() const { return context_; }
  // Adds a context frame to a failure; an ok Status stays as it is.
  Status& AddContext(std::string what);
  // The code, the message and the context frames.
  std::string ToString() const;

 private:
  Code code_ = Code::ok;
  std::string message_;
  std::vector<std::string> context_;
};

// Either a T or a failed Status.
// REQUIRES: value() only when ok(); a Result is never built from an ok Status.
template <typename T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Status s) : v_(std::move(s)) { assert(!std::get<Status>(v_).ok()); }

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { assert(ok()); return std::get<T>(v_); }
  const T& value() const& { assert(ok()); return std::get<T>(v_); }
  T&& value() && { assert(ok()); return std::get<T>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  Status status() const { return ok() ? Status() : std::get<Status>(v_); }

 private:
  std::variant<T, Status> v_;
};

#define VX_RETURN_IF_ERROR(expr)        \
  do {                                  \
    ::vx::Status vx_s_ = (expr);        \
    if (!vx_s_.ok()) return vx_s_;      \
  } while (0)

}  // namespace vx
