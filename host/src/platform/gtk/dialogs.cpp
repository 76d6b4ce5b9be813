// Native file dialogs, and the page's alert and confirm (a confirm waiting for
// the user holds the close flow's answer timer).

#include <memory>

#include "platform/gtk/gtk_shell.hpp"

namespace velloran::platform::gtk {

namespace {

// Adds one chooser filter per FileFilter, each matching its extensions through
// pattern_for_extension. An empty list leaves the chooser without filters.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters)
{
    for (const auto& filter : filters) {
        GtkFileFilter* native = gtk_file_filter_new();
        gtk_file_filter_set_name(native, filter.name.c_str());
        for (const auto& extension : filter.extensions)
            gtk_file_filter_add_pattern(native, pattern_for_extension(extension).c_str());
        gtk_file_chooser_add_filter(chooser, native); // takes the floating reference
    }
}

// JSON only carries Unicode; a path that is not valid UTF-8 could not be
// written back by the page, so it is refused rather than mangled.
Outcome path_value(const char* filename)
{
    // With a length of -1 the whole NUL-terminated name is checked.
    if (!g_utf8_validate(filename, -1, nullptr))
        return std::unexpected(std::string("the chosen path is not valid UTF-8"));
    return json(filename);
}

// A single pick gives null when nothing is chosen, otherwise one path string. A multiple pick
// gives an array of paths, or the first UTF-8 failure for the whole pick with no partial list.
Outcome picked_files(GtkFileChooser* chooser, bool multiple)
{
    if (!multiple) {
        g_autofree char* filename = gtk_file_chooser_get_filename(chooser);
        if (!filename)
            return json(nullptr);
        return path_value(filename);
    }
    json paths = json::array();
    // The list and its strings belong to the caller. They are freed below on both the success and
    // the failure path, which is why the loop breaks rather than returns.
    GSList* filenames = gtk_file_chooser_get_filenames(chooser);
    Outcome outcome = paths;
    for (GSList* item = filenames; item; item = item->next) {
        auto path = path_value(static_cast<const char*>(item->data));
        if (!path) {
            outcome = std::unexpected(path.error());
            break;
        }
        paths.push_back(std::move(*path));
    }
    g_slist_free_full(filenames, g_free);
    // Until here outcome only held the empty array as a placeholder; on success it takes the
    // filled one.
    if (outcome)
        outcome = std::move(paths);
    return outcome;
}

// Carried by the response handler: the reply to answer and whether the chooser allowed several
// files.
struct PendingDialog {
    Reply reply;
    bool multiple = false;
};

void run(GtkFileChooserNative* dialog, Reply reply, bool multiple)
{
    // The PendingDialog is deleted by the handler's destroy notify once the connection goes away
    // with the dialog object.
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkNativeDialog* native, gint response, gpointer data) {
            auto* pending = static_cast<PendingDialog*>(data);
            if (response == GTK_RESPONSE_ACCEPT)
                pending->reply.send(picked_files(GTK_FILE_CHOOSER(native), pending->multiple));
            else
                pending->reply.send(json(nullptr)); // cancelled: not a failure
            // Drops the reference from gtk_file_chooser_native_new, so each dialog lives until its
            // one response.
            g_object_unref(native);
        }),
        new PendingDialog{std::move(reply), multiple},
        [](gpointer data, GClosure*) { delete static_cast<PendingDialog*>(data); }, GConnectFlags(0));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

} // namespace

void run_open_dialog(GtkWindow* parent, const OpenDialogRequest& request, Reply reply)
{
    // A folder chooser gets no file filters; they are only added when picking files.
    const auto action = request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(request.directory ? "Open Folder" : "Open", parent, action, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, request.multiple);
    if (!request.directory)
        add_filters(chooser, request.filters);
    run(dialog, std::move(reply), request.multiple);
}

void run_save_dialog(GtkWindow* parent, const SaveDialogRequest& request, Reply reply)
{
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new("Save", parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    // GTK asks before replacing an existing file, so a returned save path may name a file that
    // already exists.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, request.filters);
    // An empty folder or name part leaves that part to the chooser's own default.
    const auto start = split_default_path(request.default_path);
    if (!start.folder.empty()) {
        g_autoptr(GFile) folder = g_file_new_for_path(start.folder.c_str());
        gtk_file_chooser_set_current_folder_file(chooser, folder, nullptr);
    }
    if (!start.name.empty())
        gtk_file_chooser_set_current_name(chooser, start.name.c_str());
    run(dialog, std::move(reply), false);
}

void show_alert(GtkWindow* parent, const char* title, const char* message)
{
    // Not modal and not waited for: the page carries on at once.
    GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO, GTK_BUTTONS_OK,
                                            "%s", message ? message : "");
    gtk_window_set_title(GTK_WINDOW(box), title);
    // Any response destroys the box. GTK_DIALOG_DESTROY_WITH_PARENT also removes it when the
    // window goes.
    g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(box);
}

// Returning TRUE means the shell has handled the dialog; FALSE leaves it to WebKit's default
// handling.
gboolean GtkShell::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self)
{
    auto* shell = static_cast<GtkShell*>(self);
    // Under automation the WebDriver session answers the page's dialogs.
    if (shell->m_config.automation)
        return FALSE;
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        show_alert(GTK_WINDOW(shell->m_window), shell->m_config.title.c_str(),
                   webkit_script_dialog_get_message(dialog));
        return TRUE;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        shell->show_confirm(dialog);
        return TRUE;
    default:
        return FALSE; // prompt and before-unload keep the engine's own dialogs
    }
}

// Shows the confirm as a modal OK/Cancel box and hands the user's choice back to the page's script
// dialog. While the box is open, the close flow counts it as an open page dialog.
void GtkShell::show_confirm(WebKitScriptDialog* dialog)
{
    // The reference keeps the script dialog alive past this handler until the user answers. It is
    // released once, either in the response handler or in the destroy notify.
    webkit_script_dialog_ref(dialog);
    GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(m_window),
                                            GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, "%s",
                                            webkit_script_dialog_get_message(dialog));
    gtk_window_set_title(GTK_WINDOW(box), m_config.title.c_str());
    struct Pending {
        GtkShell* shell;
        WebKitScriptDialog* dialog;
    };
    g_signal_connect_data(
        box, "response", G_CALLBACK(+[](GtkDialog* box, gint response, gpointer data) {
            auto* pending = static_cast<Pending*>(data);
            webkit_script_dialog_confirm_set_confirmed(pending->dialog, response == GTK_RESPONSE_OK);
            webkit_script_dialog_close(pending->dialog);
            webkit_script_dialog_unref(pending->dialog);
            // Clearing the pointer tells the destroy notify, which runs during the destroy below,
            // that the page already has its answer.
            pending->dialog = nullptr;
            // shell is copied out first because destroying the box frees pending.
            auto* shell = pending->shell;
            gtk_widget_destroy(GTK_WIDGET(box)); // frees `pending`
            // The dialog counts as closed only after the box is gone. If a close timeout was
            // deferred, the last dialog to close arms the timer again.
            shell->step(shell->m_close.on_page_dialog(false));
        }),
        new Pending{this, dialog},
        [](gpointer data, GClosure*) {
            auto* pending = static_cast<Pending*>(data);
            // Destroyed with the window before an answer: the page gets Cancel.
            if (pending->dialog) {
                webkit_script_dialog_confirm_set_confirmed(pending->dialog, FALSE);
                webkit_script_dialog_close(pending->dialog);
                webkit_script_dialog_unref(pending->dialog);
            }
            delete pending;
        },
        GConnectFlags(0));
    // Counted before the box shows, so a close timeout that fires while it is up defers instead of
    // closing.
    step(m_close.on_page_dialog(true));
    gtk_widget_show(box);
}

} // namespace velloran::platform::gtk
