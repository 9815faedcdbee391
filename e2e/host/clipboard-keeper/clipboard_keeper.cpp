// A minimal X11 clipboard manager for the real-host tests: what a desktop
// session provides so that clipboard text outlives the program that copied it.
// It owns the CLIPBOARD_MANAGER selection; when a program that is about to end
// asks it to SAVE_TARGETS, it reads the clipboard's text and serves it itself.
// Prints "ready" once it owns the selection, then a "save-targets:" line for
// each request to save; ends on SIGTERM.
#include <cstdio>
#include <gtk/gtk.h>
#include <string>

namespace {

std::string kept;

void serve_kept(GtkClipboard* /*clipboard*/, GtkSelectionData* data, guint /*info*/,
                gpointer /*unused*/) {
  gtk_selection_data_set_text(data, kept.data(), static_cast<gint>(kept.size()));
}

// The program asks to save the targets it lists in the request's property
// (an ATOM list on its own window); they are printed as one line,
// "save-targets: A B C", so tests can see what it wanted kept.
void print_targets_to_save(GdkEventSelection* event) {
  GdkAtom type = GDK_NONE;
  gint format = 0;
  gint length = 0;
  guchar* data = nullptr;
  std::string line = "save-targets:";
  if (event->requestor != nullptr &&
      gdk_property_get(event->requestor, event->property, GDK_NONE, 0, 4096, FALSE, &type, &format,
                       &length, &data) != FALSE &&
      format == 32) {
    const auto* atoms = reinterpret_cast<const GdkAtom*>(data);
    for (std::size_t index = 0; index < static_cast<std::size_t>(length) / sizeof(GdkAtom);
         ++index) {
      gchar* name = gdk_atom_name(atoms[index]);
      line += " ";
      line += name;
      g_free(name);
    }
  }
  g_free(data);
  std::puts(line.c_str());
  std::fflush(stdout);
}

// GTK answers SAVE_TARGETS itself (with an empty reply), so the request is
// caught as it arrives: take the text over first, then let GTK reply.
gboolean on_request(GtkWidget* /*widget*/, GdkEventSelection* event, gpointer /*unused*/) {
  if (event->target != gdk_atom_intern_static_string("SAVE_TARGETS")) {
    return FALSE;
  }
  print_targets_to_save(event);
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gchar* text = gtk_clipboard_wait_for_text(clipboard);
  if (text != nullptr) {
    kept = text;
    g_free(text);
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_text_targets(list, 0);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);
    gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count), serve_kept, nullptr,
                                nullptr);
    gtk_target_table_free(targets, count);
  }
  return FALSE;
}

} // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_invisible_new();
  gtk_widget_realize(window);
  const GdkAtom manager = gdk_atom_intern_static_string("CLIPBOARD_MANAGER");
  gtk_selection_add_target(window, manager, gdk_atom_intern_static_string("SAVE_TARGETS"), 0);
  g_signal_connect(window, "selection-request-event", G_CALLBACK(on_request), nullptr);
  if (gtk_selection_owner_set(window, manager, GDK_CURRENT_TIME) == FALSE) {
    std::fputs("cannot own CLIPBOARD_MANAGER\n", stderr);
    return 1;
  }
  std::puts("ready");
  std::fflush(stdout);
  gtk_main();
  return 0;
}
