// The floor for the start-up and typing benchmarks: the least a GTK +
// WebKitGTK program can do to show a page from its own scheme. Without
// arguments, an empty document with one module script; with `--page DIR`,
// the files of DIR (the bare editor page the typing benchmark builds). The
// same probe the product uses in benchmark mode, nothing else (no commands,
// no embedded table, no user scripts of its own). VELLORAN_AUTOMATION=1 lets
// WebKitWebDriver drive it, as it does the product.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "page_scripts_data.hpp"

namespace {

// Served when no --page was given: an empty body whose only content is a module script fetched
// back from this same scheme as /main.js.
constexpr char page[] = "<!doctype html><html><head><title>floor</title>"
                        "<script type=\"module\" src=\"/main.js\"></script></head><body></body></html>";
// Sets data-ready on the body once the module has run, which a driver can wait for.
constexpr char script[] = "document.body.dataset.ready = '1';";
using velloran::platform::scripts::detail::first_script_probe_js;

// Empty unless --page was passed; serve checks it on every request to choose between the directory
// and the two built-in strings.
std::string page_dir;
// Set once in main before the load, so the automation session can hand back this view.
WebKitWebView* the_view = nullptr;

// Picks the type by the last dot; any other or missing extension is served as HTML.
const char* mime_of(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    if (dot && std::strcmp(dot, ".js") == 0)
        return "text/javascript";
    if (dot && std::strcmp(dot, ".css") == 0)
        return "text/css";
    if (dot && std::strcmp(dot, ".md") == 0)
        return "text/markdown";
    return "text/html";
}

// Maps "/" or no path to /index.html and reads the whole file into memory. A name containing ".."
// or a file that cannot be read ends the request with a not-found error. The stream frees contents
// with g_free, so nothing is freed here.
void serve_from_dir(WebKitURISchemeRequest* request)
{
    const char* path = webkit_uri_scheme_request_get_path(request);
    const std::string name = (!path || std::strcmp(path, "/") == 0) ? "/index.html" : path;
    gchar* contents = nullptr;
    gsize length = 0;
    if (name.find("..") != std::string::npos ||
        !g_file_get_contents((page_dir + name).c_str(), &contents, &length, nullptr)) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_data(contents, static_cast<gssize>(length), g_free);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), mime_of(name.c_str()));
    g_object_unref(stream);
}

void serve(WebKitURISchemeRequest* request, gpointer)
{
    if (!page_dir.empty()) {
        serve_from_dir(request);
        return;
    }
    // Every path other than /main.js, /index.html included, gets the page.
    const bool is_script = g_str_equal(webkit_uri_scheme_request_get_path(request), "/main.js");
    const char* body = is_script ? script : page;
    // The strings are static, so there is no destroy function, and -1 takes the length from the
    // terminating NUL.
    GInputStream* stream = g_memory_input_stream_new_from_data(body, -1, nullptr);
    webkit_uri_scheme_request_finish(request, stream, -1, is_script ? "text/javascript" : "text/html");
    g_object_unref(stream);
}

// Prints the label the probe posted, then wall-clock time as seconds followed by nine-digit
// nanoseconds: 1 s and 5 ns print 1000000005, one integer in nanoseconds. Flushed at once so a
// reader on a pipe sees each line as it happens.
void on_first_script(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char* label = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    std::printf("%s %lld%09ld\n", label, static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fflush(stdout);
    g_free(label);
}

// Returns the view already on screen rather than a new one.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer)
{
    return the_view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer)
{
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "velloran-floor");
    webkit_application_info_set_version(info, 0, 1, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // Stops one short of the end because --page takes the next argument; a trailing --page is
    // ignored and a later one wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--page") == 0)
            page_dir = argv[i + 1];
    const char* automation_flag = std::getenv("VELLORAN_AUTOMATION");
    const bool automation = automation_flag && std::strcmp(automation_flag, "1") == 0;
    // Exits with 101 when GTK cannot start, as with no display.
    if (!gtk_init_check(&argc, &argv))
        return 101;
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "floor", serve, nullptr, nullptr);
    auto* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "floor");
    // Secure and CORS-enabled so the page's module script, fetched in CORS mode, can load from
    // this scheme.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "floor");
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Injected at document start in the top frame only, so it runs before the page's own scripts.
    WebKitUserScript* user_script = webkit_user_script_new(first_script_probe_js, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                           nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
    webkit_user_content_manager_register_script_message_handler(content, "velloranFirstScript");
    g_signal_connect(content, "script-message-received::velloranFirstScript", G_CALLBACK(on_first_script), nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
    // Built with g_object_new so the shared context and content manager are set at construction.
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, "is-controlled-by-automation", automation ? TRUE : FALSE,
                                              nullptr));
    the_view = WEBKIT_WEB_VIEW(view);
    gtk_container_add(GTK_CONTAINER(window), view);
    // Closing the window ends the main loop and main returns 0.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://app/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
