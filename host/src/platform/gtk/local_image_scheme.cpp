// Pictures from the user's disk on the page's own origin, read on the task
// pool. Only carries the request: what may be served is decided by
// commands::read_local_image.

#include "commands/local_image.hpp"
#include "platform/gtk/gtk_shell.hpp"
#include "platform/local_image_route.hpp"

namespace velloran::platform::gtk {

namespace {

// Carries one read from the UI thread to the task pool and back. The result starts as a "not read"
// refusal, so a read that throws still ends in a 403 instead of a request left unanswered.
struct Reading {
    std::string path;
    std::expected<commands::LocalImage, commands::LocalImageError> image =
        std::unexpected(commands::LocalImageError{commands::LocalImageRefusal::refused, "not read"});
};

// Builds the response from `body` and finishes `request`. The content type goes in twice: once on
// the response and once as a header next to the caching, nosniff and security-policy headers.
void respond(WebKitURISchemeRequest* request, GBytes* body, const char* mime_type, int status, const char* reason)
{
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(body);
    g_autoptr(WebKitURISchemeResponse) response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
    webkit_uri_scheme_response_set_content_type(response, mime_type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", mime_type);
    // A picture rewritten on disk shows anew the next time its block is drawn.
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
    soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
    soup_message_headers_replace(headers, "Content-Security-Policy", std::string(local_image_security_policy).c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
}

void respond_text(WebKitURISchemeRequest* request, int status, const char* reason, const std::string& text)
{
    g_autoptr(GBytes) body = g_bytes_new(text.data(), text.size());
    respond(request, body, "text/plain", status, reason);
}

// Runs on the UI thread once the pool read is done and turns the outcome into a status. Anything
// other than not_found becomes a 403 carrying the error's text.
void finish(WebKitURISchemeRequest* request, Reading& reading)
{
    if (!reading.image) {
        const auto& error = reading.image.error();
        // The status is all the page reads: 404 is "Not found: PATH" under the picture.
        if (error.kind == commands::LocalImageRefusal::not_found)
            respond_text(request, 404, "Not Found", error.text);
        else
            respond_text(request, 403, "Forbidden", error.text);
        return;
    }
    // The bytes move into a heap string so GBytes can point at them without a copy. The free
    // function deletes that string when the last reference to `body` is dropped, which may be
    // after this function returns.
    auto* owned = new std::string(std::move(reading.image->bytes));
    g_autoptr(GBytes) body = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                                        [](gpointer data) { delete static_cast<std::string*>(data); },
                                                        owned);
    // Copied so that `respond` gets a null-terminated type.
    const std::string mime_type(reading.image->mime_type);
    respond(request, body, mime_type.c_str(), 200, "OK");
}

} // namespace

void serve_local_image(WebKitURISchemeRequest* request)
{
    // If the address does not parse, the query counts as empty. Any query from which
    // local_image_path gets no path is answered 400 at once, without a task.
    g_autoptr(GUri) uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
    const char* query = uri ? g_uri_get_query(uri) : nullptr;
    auto path = local_image_path(query ? query : "");
    if (!path) {
        respond_text(request, 400, "Bad Request", "no path");
        return;
    }
    // The request is the task's source object, so the task keeps it alive while the read runs and
    // the callback gets it back as `source`.
    GTask* task = g_task_new(
        request, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            auto* done = static_cast<Reading*>(g_task_get_task_data(G_TASK(result)));
            finish(WEBKIT_URI_SCHEME_REQUEST(source), *done);
        },
        nullptr);
    // The task owns the Reading and deletes it when the task is freed, after the callback.
    g_task_set_task_data(task, new Reading{std::move(*path)}, [](gpointer data) { delete static_cast<Reading*>(data); });
    g_task_run_in_thread(task, [](GTask* running, gpointer, gpointer data, GCancellable*) {
        auto* reading = static_cast<Reading*>(data);
        try {
            // The only write from the worker thread; the UI thread reads the result only after the
            // task completes.
            reading->image = commands::read_local_image(reading->path);
        } catch (...) {
            // Out of memory for a large picture: refused like any other.
        }
        // The boolean only marks completion, and it is always TRUE; the outcome travels in the
        // task data.
        g_task_return_boolean(running, TRUE);
    });
    // Drops this function's reference; the running task keeps its own until the callback has run.
    g_object_unref(task);
}

} // namespace velloran::platform::gtk
