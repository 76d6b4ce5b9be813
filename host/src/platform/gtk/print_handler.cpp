#include "platform/gtk/print_handler.hpp"

#include <gtk/gtk.h>

#include <string_view>

namespace velloran::platform::gtk {

namespace {

// The name GTK's file print backend gives its printer. GTK translates it, so
// the self-answering dialog assumes the untranslated name the tests run with.
constexpr const char* file_printer = "Print to File";

// The printer list fills in asynchronously; look for it this often, and give
// up after this many looks (about ten seconds).
constexpr guint answer_poll_ms = 100;
constexpr int answer_poll_limit = 100;

// The dialog and its printer are reached through their GObject type name and
// properties: the unix-print headers are not on the host's include path.
GtkDialog* open_print_dialog()
{
    const GType dialog_type = g_type_from_name("GtkPrintUnixDialog");
    if (!dialog_type)
        return nullptr;
    GtkDialog* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item && !found; item = item->next) {
        if (G_TYPE_CHECK_INSTANCE_TYPE(item->data, dialog_type) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
            found = GTK_DIALOG(item->data);
    }
    g_list_free(toplevels);
    return found;
}

bool file_printer_selected(GtkDialog* dialog)
{
    g_autoptr(GObject) printer = nullptr;
    g_object_get(dialog, "selected-printer", &printer, nullptr);
    if (!printer)
        return false;
    g_autofree char* name = nullptr;
    g_object_get(printer, "name", &name, nullptr);
    return name && std::string_view(name) == file_printer;
}

gboolean answer_print_dialog(gpointer remaining_looks)
{
    auto* looks = static_cast<int*>(remaining_looks);
    if (GtkDialog* dialog = open_print_dialog(); dialog && file_printer_selected(dialog)) {
        gtk_dialog_response(dialog, GTK_RESPONSE_OK);
        return G_SOURCE_REMOVE;
    }
    if (--*looks > 0)
        return G_SOURCE_CONTINUE;
    // The tests read this to tell why no file appeared.
    g_printerr("print dialog: \"%s\" never became the selected printer\n", file_printer);
    return G_SOURCE_REMOVE;
}

void on_print_failed(WebKitPrintOperation*, GError* error, gpointer)
{
    g_printerr("print to file failed: %s\n", error ? error->message : "unknown error");
}

// Presets the dialog WebKit is about to show and confirms it once it is up.
void answer_with_file(WebKitPrintOperation* operation, const char* output)
{
    g_autoptr(GError) error = nullptr;
    g_autofree char* absolute = g_canonicalize_filename(output, nullptr);
    g_autofree char* uri = g_filename_to_uri(absolute, nullptr, &error);
    if (!uri) {
        on_print_failed(operation, error, nullptr);
        return;
    }
    g_autoptr(GtkPrintSettings) settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, file_printer);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    webkit_print_operation_set_print_settings(operation, settings);
    g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), nullptr);
    g_timeout_add_full(G_PRIORITY_DEFAULT, answer_poll_ms, answer_print_dialog, new int(answer_poll_limit),
                       [](gpointer looks) { delete static_cast<int*>(looks); });
}

gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer)
{
    const char* output = g_getenv(print_to_file_variable);
    if (output && *output)
        answer_with_file(operation, output);
    // Let WebKit go on: only its own dialog run prints the frame that asked,
    // where webkit_print_operation_print() would print the whole page.
    return FALSE;
}

} // namespace

void install_print_handler(WebKitWebView* view)
{
    g_signal_connect(view, "print", G_CALLBACK(on_print), nullptr);
}

} // namespace velloran::platform::gtk
