// Serves the embedded page on the host's own scheme. Nothing of the page ever
// comes from the network or the file system; the only files read are the
// pictures documents show (local_image_scheme.cpp).

#include "platform/content_security_policy.hpp"
#include "platform/gtk/gtk_shell.hpp"
#include "platform/local_image_route.hpp"
#include "resources/page_table.hpp"

namespace velloran::platform::gtk {

namespace {

void finish(WebKitURISchemeRequest* request, GBytes* body, const char* mime_type, int status, const char* reason)
{
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(body);
    g_autoptr(WebKitURISchemeResponse) response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
    webkit_uri_scheme_response_set_content_type(response, mime_type);
    // The type also as a header, so that the page's own requests (fetch) see it.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", mime_type);
    // On every response, not only the document's: a worker takes its policy
    // from its own script's response.
    soup_message_headers_replace(headers, "Content-Security-Policy", content_security_policy().c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
}

void finish_not_found(WebKitURISchemeRequest* request, std::string_view path)
{
    const std::string text = "not found: " + std::string(path);
    g_autoptr(GBytes) body = g_bytes_new(text.data(), text.size());
    finish(request, body, "text/plain", 404, "Not Found");
}

// Files this large (the editor's big chunks, the diagram library) are
// restored on the task pool: the UI thread stays free while the page loads
// them, and several decode at once.
constexpr std::uint64_t decode_on_pool_from = 256 * 1024;

void finish_decoded(WebKitURISchemeRequest* request, const resources::Entry& entry,
                    result<std::string> bytes)
{
    if (!bytes) {
        g_autoptr(GError) error =
            g_error_new_literal(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, bytes.error().c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        return;
    }
    auto* owned = new std::string(std::move(*bytes));
    g_autoptr(GBytes) body = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                                        [](gpointer data) { delete static_cast<std::string*>(data); },
                                                        owned);
    const std::string mime_type(entry.mime_type);
    finish(request, body, mime_type.c_str(), 200, "OK");
}

struct Decoding {
    const resources::Table* page;
    const resources::Entry* entry;
    result<std::string> bytes;
};

void decode_on_pool(WebKitURISchemeRequest* request, const resources::Table& page, const resources::Entry& entry)
{
    GTask* task = g_task_new(
        request, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            auto* done = static_cast<Decoding*>(g_task_get_task_data(G_TASK(result)));
            finish_decoded(WEBKIT_URI_SCHEME_REQUEST(source), *done->entry, std::move(done->bytes));
        },
        nullptr);
    g_task_set_task_data(task, new Decoding{&page, &entry, std::unexpected(std::string())},
                         [](gpointer data) { delete static_cast<Decoding*>(data); });
    g_task_run_in_thread(task, [](GTask* running, gpointer, gpointer data, GCancellable*) {
        auto* decoding = static_cast<Decoding*>(data);
        decoding->bytes = resources::decompress(*decoding->page, *decoding->entry);
        g_task_return_boolean(running, TRUE);
    });
    g_object_unref(task);
}

void serve(WebKitURISchemeRequest* request, gpointer table)
{
    const auto& page = *static_cast<const resources::Table*>(table);
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    const std::string_view path = raw_path ? raw_path : "/";
    if (path == local_image_route) {
        serve_local_image(request);
        return;
    }
    const auto* entry = resources::find(page, path);
    if (!entry) {
        finish_not_found(request, path);
        return;
    }
    if (entry->size >= decode_on_pool_from)
        decode_on_pool(request, page, *entry);
    else
        finish_decoded(request, *entry, resources::decompress(page, *entry));
}

} // namespace

void register_page_scheme(WebKitWebContext* context, const resources::Table& page)
{
    webkit_web_context_register_uri_scheme(context, page_scheme, serve, const_cast<resources::Table*>(&page),
                                           nullptr);
    auto* security = webkit_web_context_get_security_manager(context);
    // Secure so the page counts as a secure context (clipboard, crypto);
    // CORS-enabled so its module scripts and their chunks may load.
    webkit_security_manager_register_uri_scheme_as_secure(security, page_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, page_scheme);
}

} // namespace velloran::platform::gtk
