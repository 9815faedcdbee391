#pragma once
#include "app/result.hpp"

#include <functional>
#include <string>

namespace mossgate::platform {

/// Called once when a native operation has finished, on the event-loop thread.
using Completion = std::function<void(Result<void>)>;

/// What the native commands need from the desktop; each backend implements it.
class DesktopServices {
public:
  DesktopServices() = default;
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;
  DesktopServices(DesktopServices&&) = delete;
  DesktopServices& operator=(DesktopServices&&) = delete;
  virtual ~DesktopServices() = default;

  /// Replaces the clipboard's content with Unicode text that outlives the window.
  virtual void write_clipboard_text(std::string text, Completion done) = 0;
  /// Opens `uri` with the desktop's default handler for its scheme.
  virtual void open_uri(std::string uri, Completion done) = 0;
};

} // namespace mossgate::platform
