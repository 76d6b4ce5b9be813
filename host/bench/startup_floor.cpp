// The floor for the start-up benchmark: the least a GTK + WebKitGTK program
// can do to show a page from its own scheme. An empty document with one
// module script, the same probe the product uses in benchmark mode, and
// nothing else (no commands, no embedded table, no user scripts of its own).

#include <cstdio>
#include <ctime>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr char page[] = "<!doctype html><html><head><title>floor</title>"
                        "<script type=\"module\" src=\"/main.js\"></script></head><body></body></html>";
constexpr char script[] = "document.body.dataset.ready = '1';";
constexpr char probe[] =
    "window.webkit.messageHandlers.velloranFirstScript.postMessage('document-start');"
    "document.addEventListener('DOMContentLoaded', "
    "() => window.webkit.messageHandlers.velloranFirstScript.postMessage('first-script'), { once: true });";

void serve(WebKitURISchemeRequest* request, gpointer)
{
    const bool is_script = g_str_equal(webkit_uri_scheme_request_get_path(request), "/main.js");
    const char* body = is_script ? script : page;
    GInputStream* stream = g_memory_input_stream_new_from_data(body, -1, nullptr);
    webkit_uri_scheme_request_finish(request, stream, -1, is_script ? "text/javascript" : "text/html");
    g_object_unref(stream);
}

void on_first_script(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char* label = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    std::printf("%s %lld%09ld\n", label, static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fflush(stdout);
    g_free(label);
}

} // namespace

int main(int argc, char** argv)
{
    if (!gtk_init_check(&argc, &argv))
        return 101;
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "floor", serve, nullptr, nullptr);
    auto* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "floor");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "floor");

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* user_script = webkit_user_script_new(probe, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                           nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
    webkit_user_content_manager_register_script_message_handler(content, "velloranFirstScript");
    g_signal_connect(content, "script-message-received::velloranFirstScript", G_CALLBACK(on_first_script), nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, nullptr));
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://app/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
