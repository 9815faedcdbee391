// A minimal notification daemon for the real-host tests: what a desktop
// session provides on its bus as org.freedesktop.Notifications (Desktop
// Notifications Specification 1.2). It prints "ready" once it owns the name,
// then one JSON line per Notify call; a line "activate <id>" on standard input
// clicks that notification as a person would: the activation token, the
// "default" action, then its closing. Ends on SIGTERM.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <gio/gio.h>
#include <string>

namespace {

// GDBus checks incoming calls against this description, so on_call sees only these methods with
// these argument types. A new method needs an entry here and a branch there.
constexpr const char* interface_xml = R"xml(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="ActivationToken"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)xml";

constexpr const char* object_path = "/org/freedesktop/Notifications";
constexpr const char* interface_name = "org.freedesktop.Notifications";

// Closing reasons a notification daemon reports with NotificationClosed.
constexpr guint32 dismissed_by_user = 2;
constexpr guint32 closed_by_call = 3;

/// The daemon's connection and the last id it gave out.
struct Daemon {
  // Set by on_bus and not owned here; it is null until the session bus is reached.
  GDBusConnection* bus = nullptr;
  // Incremented before use, so the first id is 1; 0 in a Notify call means that nothing is
  // replaced.
  guint32 last_id = 0;
};

std::string json_string(const char* text) {
  std::string quoted = "\"";
  for (const char* at = text; *at != '\0'; ++at) {
    const auto byte = static_cast<unsigned char>(*at);
    if (byte == '"' || byte == '\\') {
      quoted += '\\';
      quoted += *at;
    } else if (byte < 0x20U) {
      // Room for the six characters of an escape and the terminator.
      std::array<char, 8> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\u%04x", byte);
      quoted += escaped.data();
    } else {
      quoted += *at;
    }
  }
  return quoted + "\"";
}

// Broadcasts to every listener, since no destination is given. The call consumes the floating
// reference of `parameters`, so callers pass a fresh g_variant_new and do not release it.
void emit(const Daemon& daemon, const char* signal, GVariant* parameters) {
  g_dbus_connection_emit_signal(daemon.bus, nullptr, object_path, interface_name, signal,
                                parameters, nullptr);
}

void print_notify(guint32 id, GVariant* parameters) {
  const gchar* app_name = nullptr;
  const gchar* summary = nullptr;
  const gchar* body = nullptr;
  GVariant* actions = nullptr;
  GVariant* hints = nullptr;
  // The "&s" strings are borrowed from `parameters` and must not be freed, while "@as" and
  // "@a{sv}" hand out references that are released below. The null pointers skip the replaced id,
  // the icon and the timeout.
  g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app_name, nullptr, nullptr, &summary, &body,
                &actions, &hints, nullptr);
  std::string line = "{\"id\":" + std::to_string(id) + ",\"appName\":" + json_string(app_name) +
                     ",\"summary\":" + json_string(summary) + ",\"body\":" + json_string(body) +
                     ",\"actions\":[";
  gsize count = 0;
  // Only the array is allocated; its strings still belong to `actions`, so the array alone is
  // freed, and before `actions` is released.
  const gchar** names = g_variant_get_strv(actions, &count);
  for (gsize index = 0; index < count; ++index) {
    if (index > 0) {
      line += ',';
    }
    line += json_string(names[index]);
  }
  g_free(static_cast<gpointer>(names));
  const gchar* entry = nullptr;
  line += "],\"desktopEntry\":";
  // The lookup also fails when the hint is not a string, so that case prints null as well.
  line += g_variant_lookup(hints, "desktop-entry", "&s", &entry) != FALSE ? json_string(entry)
                                                                          : std::string("null");
  line += "}";
  g_variant_unref(actions);
  g_variant_unref(hints);
  std::puts(line.c_str());
  // Output to a pipe is buffered in blocks, so without the flush a waiting reader would not see
  // the line.
  std::fflush(stdout);
}

// Handles each method call on the registered object and answers every invocation exactly once, as
// GDBus requires.
void on_call(GDBusConnection* /*connection*/, const gchar* /*sender*/, const gchar* /*path*/,
             const gchar* /*interface*/, const gchar* method, GVariant* parameters,
             GDBusMethodInvocation* invocation, gpointer data) {
  auto& daemon = *static_cast<Daemon*>(data);
  const std::string name = method;
  if (name == "GetCapabilities") {
    const std::array<const gchar*, 3> capabilities{"actions", "body", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities.data()));
  } else if (name == "Notify") {
    guint32 replaces = 0;
    g_variant_get_child(parameters, 1, "u", &replaces);
    // A replacement keeps its id and leaves the counter alone: after a first Notify returns 1, one
    // replacing 1 returns 1 again, and the next new one returns 2.
    const guint32 id = replaces != 0 ? replaces : ++daemon.last_id;
    print_notify(id, parameters);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else if (name == "CloseNotification") {
    guint32 id = 0;
    g_variant_get(parameters, "(u)", &id);
    // A null value sends an empty reply, which suits a method without results. The closing signal
    // follows for whatever id was given, as open notifications are not tracked.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    emit(daemon, "NotificationClosed", g_variant_new("(uu)", id, closed_by_call));
  } else {
    // Only GetServerInformation is left at this point, because GDBus itself rejects undeclared
    // methods.
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "notification-daemon", "Mossgate tests", "1", "1.2"));
  }
}

// Reads one line per wake-up and ignores those that do not match "activate" and a number. The id
// is not checked against those given out.
gboolean on_input(GIOChannel* channel, GIOCondition /*condition*/, gpointer data) {
  const auto& daemon = *static_cast<Daemon*>(data);
  gchar* line = nullptr;
  // End of input or a read error removes only this watch; the main loop goes on serving bus calls.
  if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    return G_SOURCE_REMOVE;
  }
  guint id = 0;
  if (std::sscanf(line, "activate %u", &id) == 1) {
    const std::string token = "notification-" + std::to_string(id);
    // The token goes first so that a program already holds it when the action arrives and can use
    // it to raise its window. For id 7 it is "notification-7".
    emit(daemon, "ActivationToken", g_variant_new("(us)", id, token.c_str()));
    emit(daemon, "ActionInvoked", g_variant_new("(us)", id, "default"));
    emit(daemon, "NotificationClosed", g_variant_new("(uu)", id, dismissed_by_user));
    // Emitting only queues the signals; this waits until they have been written to the bus.
    g_dbus_connection_flush_sync(daemon.bus, nullptr, nullptr);
  }
  g_free(line);
  return G_SOURCE_CONTINUE;
}

// GDBus calls this once connected but before it asks for the name, so the object is already
// registered when clients can find the daemon by name.
void on_bus(GDBusConnection* connection, const gchar* /*name*/, gpointer data) {
  auto& daemon = *static_cast<Daemon*>(data);
  daemon.bus = connection;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(interface_xml, nullptr);
  static const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
  g_dbus_connection_register_object(connection, object_path, node->interfaces[0], &vtable, &daemon,
                                    nullptr, nullptr);
  // The registration holds its own reference to the interface description, so the parsed tree can
  // be released.
  g_dbus_node_info_unref(node);
}

void on_name(GDBusConnection* /*connection*/, const gchar* /*name*/, gpointer /*data*/) {
  std::puts("ready");
  std::fflush(stdout);
}

// Runs when the name is taken or later lost, and also when the bus cannot be reached. Exiting at
// once gives the starter a failure status instead of a wait for "ready".
void on_name_lost(GDBusConnection* /*connection*/, const gchar* name, gpointer /*data*/) {
  std::fprintf(stderr, "cannot own %s\n", name);
  std::exit(1);
}

} // namespace

int main() {
  Daemon daemon;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // The callbacks run from the main loop and keep a pointer to `daemon`, which therefore has to
  // outlive the loop.
  g_bus_own_name(G_BUS_TYPE_SESSION, interface_name, G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name,
                 on_name_lost, &daemon, nullptr);
  GIOChannel* input = g_io_channel_unix_new(0);
  // Watching for hang-up as well lets on_input notice a closed standard input and remove itself.
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_input, &daemon);
  g_main_loop_run(loop);
  return 0;
}
