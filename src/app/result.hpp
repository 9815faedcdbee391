#pragma once
// The one return type of every fallible boundary: a value, or an error whose
// message is already phrased for whoever reads it (the page or standard error).
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace mossgate {

struct Error {
  std::string message;
};

template <typename T> class [[nodiscard]] Result {
public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  [[nodiscard]] bool ok() const { return state_.index() == 0; }
  [[nodiscard]] const T& value() const& { return std::get<0>(state_); }
  [[nodiscard]] T&& value() && { return std::get<0>(std::move(state_)); }
  [[nodiscard]] const std::string& error() const { return std::get<1>(state_).message; }

private:
  std::variant<T, Error> state_;
};

/// A fallible operation without a value.
template <> class [[nodiscard]] Result<void> {
public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  [[nodiscard]] bool ok() const { return !error_.has_value(); }
  [[nodiscard]] const std::string& error() const { return error_->message; }

private:
  std::optional<Error> error_;
};

} // namespace mossgate
