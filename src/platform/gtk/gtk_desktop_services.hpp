#pragma once
#include "platform/desktop_services.hpp"
#include "platform/gtk/own_environment.hpp"

#include <utility>

namespace mossgate::platform::gtk {

/// The GTK clipboard and GIO's default URI handlers.
class GtkDesktopServices final : public DesktopServices {
public:
  explicit GtkDesktopServices(OwnEnvironment own_environment)
      : own_environment_(std::move(own_environment)) {}

  void write_clipboard_text(std::string text, Completion done) override;
  void open_uri(std::string uri, Completion done) override;

private:
  OwnEnvironment own_environment_;
};

} // namespace mossgate::platform::gtk
