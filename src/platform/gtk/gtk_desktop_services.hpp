#pragma once
#include "platform/desktop_services.hpp"

namespace mossgate::platform::gtk {

/// The GTK clipboard and GIO's default URI handlers.
class GtkDesktopServices final : public DesktopServices {
public:
  void write_clipboard_text(std::string text, Completion done) override;
  void open_uri(std::string uri, Completion done) override;
};

} // namespace mossgate::platform::gtk
