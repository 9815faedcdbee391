#pragma once
#include <glib-object.h>
#include <utility>

namespace mossgate::platform::gtk {

/// Owns one strong reference to a GObject (floating references are sunk).
template <typename T> class GObjectPtr {
public:
  GObjectPtr() = default;
  /// Takes over a reference the caller owns, such as the result of a *_new call.
  explicit GObjectPtr(T* object) : object_(object) {
    if (object_ != nullptr && g_object_is_floating(object_)) {
      g_object_ref_sink(object_);
    }
  }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectPtr() {
    if (object_ != nullptr) {
      g_object_unref(object_);
    }
  }

  /// Adds a reference to an object owned elsewhere.
  static GObjectPtr share(T* object) {
    return GObjectPtr(object != nullptr ? static_cast<T*>(g_object_ref(object)) : nullptr);
  }

  [[nodiscard]] T* get() const { return object_; }

private:
  T* object_ = nullptr;
};

} // namespace mossgate::platform::gtk
