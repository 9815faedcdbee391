#include "platform/gtk/navigation_guard.hpp"

#include "app/navigation_policy.hpp"

#include <array>
#include <libsoup/soup.h>

namespace mossgate::platform::gtk {
namespace {

std::string_view text_or_empty(const gchar* text) {
  return text != nullptr ? std::string_view(text) : std::string_view();
}

bool allows_navigation(WebKitWebView* view, WebKitNavigationPolicyDecision* decision,
                       app::NavigationKind kind) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  return app::allow_navigation({.kind = kind,
                                .target = text_or_empty(webkit_uri_request_get_uri(request)),
                                .current = text_or_empty(webkit_web_view_get_uri(view))});
}

bool allows_response(WebKitResponsePolicyDecision* decision) {
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  return app::allow_response(
      {.uri = text_or_empty(webkit_uri_response_get_uri(response)),
       .displayable = webkit_response_policy_decision_is_mime_type_supported(decision) != FALSE,
       .content_disposition = text_or_empty(
           headers != nullptr ? soup_message_headers_get_one(headers, "Content-Disposition")
                              : nullptr)});
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer /*data*/) {
  bool allowed = false;
  switch (type) {
  case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    allowed = allows_navigation(view, WEBKIT_NAVIGATION_POLICY_DECISION(decision),
                                app::NavigationKind::load);
    break;
  case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
    allowed = allows_navigation(view, WEBKIT_NAVIGATION_POLICY_DECISION(decision),
                                app::NavigationKind::new_window);
    break;
  case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
    allowed = allows_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    break;
  default:
    // A kind of decision this host does not know yet is refused, not
    // left to WebKit's default, which follows everything.
    break;
  }
  if (allowed) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

/// window.open asks for a view here directly, with no new-window decision
/// before it (a link with target "_blank" gets one): it gets none.
GtkWidget* on_create(WebKitWebView* /*view*/, WebKitNavigationAction* /*action*/,
                     gpointer /*data*/) {
  return nullptr;
}

/// Takes the file and URL targets out of the view's drop targets, so that a
/// file or link dragged onto the window is not taken. WebKit's text and markup
/// targets stay, with its own target numbers, for text dropped into a field.
void refuse_dropped_uris(WebKitWebView* view) {
  GtkTargetList* targets = gtk_drag_dest_get_target_list(GTK_WIDGET(view));
  if (targets == nullptr) {
    return;
  }
  const std::array<const gchar*, 3> uri_targets{"text/uri-list", "_NETSCAPE_URL", "text/x-moz-url"};
  for (const gchar* name : uri_targets) {
    gtk_target_list_remove(targets, gdk_atom_intern_static_string(name));
  }
}

gboolean on_decide_destination(WebKitDownload* download, gchar* /*suggested_name*/,
                               gpointer /*data*/) {
  webkit_download_cancel(download);
  return TRUE;
}

void on_download_started(WebKitWebContext* /*context*/, WebKitDownload* download,
                         gpointer /*data*/) {
  // Cancelled at once; should data still arrive, no destination is ever chosen
  // for it, so WebKit's default (the Downloads folder) is never used.
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  webkit_download_cancel(download);
}

} // namespace

void guard_navigation(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  refuse_dropped_uris(view);
}

void refuse_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

} // namespace mossgate::platform::gtk
