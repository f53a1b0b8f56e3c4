#pragma once

#include <optional>
#include <string>
#include <utility>

namespace rt {

// A value, or why there is none; Failure says in what terms.
template <typename T, typename Failure>
class Result {
  public:
    Result(T value) : value_(std::move(value)) {}              // NOLINT: a value is a result
    Result(Failure failure) : failure_(std::move(failure)) {}  // NOLINT: so is this

    explicit operator bool() const { return value_.has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // Why there is no value; not to be asked when there is one.
    const Failure& Why() const { return failure_; }

  private:
    std::optional<T> value_;
    Failure failure_;
};

// Why a reader could not give its value: what is wrong, as a phrase without a full stop that
// names the part ("entry 2 lies beyond the end of the file"). An empty reason says that the
// bytes are not of the reader's format at all, which is no damage.
struct ReadFailure {
    std::string reason;
};

// What a reader gives: the whole value, or the first reason it could not.
template <typename T>
class ReadResult : public Result<T, ReadFailure> {
  public:
    using Result<T, ReadFailure>::Result;
    // Empty when there is a value, or when the bytes are not of the format (see ReadFailure).
    const std::string& Reason() const { return this->Why().reason; }
};

}  // namespace rt
