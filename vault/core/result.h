// A value or an error, returned at every fallible boundary of the vault
// service so that failures travel as values with a message for the user.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace mossgate::vault {

/** The default error: a message phrased for the person who will read it. */
struct Error {
  std::string message;
};

template <class E> struct Unexpected { E error; };

/** Wraps an error so that it converts into any Result with that error type. */
template <class E> Unexpected<E> fail(E error) {
  return Unexpected<E>{std::move(error)};
}

/** Shorthand for the common case of a plain message. */
inline Unexpected<Error> fail(std::string message) {
  return Unexpected<Error>{Error{std::move(message)}};
}

/** A literal message: an exact match, so the template above (which not every compiler can
 * build from a C string) is never chosen for it. */
inline Unexpected<Error> fail(const char* message) {
  return fail(std::string(message));
}

template <class T, class E = Error> class [[nodiscard]] Result {
public:
  Result(T value)
      : state_(std::in_place_index<0>, std::move(value)) {} // NOLINT(google-explicit-constructor)
  template <class F>
  Result(Unexpected<F> failure) // NOLINT(google-explicit-constructor)
      : state_(std::in_place_index<1>, E(std::move(failure.error))) {}

  [[nodiscard]] bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const E& error() const { return std::get<1>(state_); }

private:
  std::variant<T, E> state_;
};

template <class E> class [[nodiscard]] Result<void, E> {
public:
  Result() = default;
  template <class F>
  Result(Unexpected<F> failure) // NOLINT(google-explicit-constructor)
      : error_(E(std::move(failure.error))), failed_(true) {}

  [[nodiscard]] bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const E& error() const { return error_; }

private:
  E error_{};
  bool failed_ = false;
};

using Status = Result<void>;

} // namespace mossgate::vault
