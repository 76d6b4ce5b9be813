// What the web view may show: the page's own documents and nothing else, and
// no context-menu entry that would leave or reload it.

#include "platform/gtk/gtk_shell.hpp"

namespace velloran::platform::gtk {

namespace {

// Context-menu entries that would leave, reload or duplicate the page: a
// reload alone throws away every unsaved document.
constexpr WebKitContextMenuAction navigation_actions[] = {
    WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
    WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
    WEBKIT_CONTEXT_MENU_ACTION_STOP,
    WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
};

bool starts_with(const char* text, std::string_view prefix)
{
    return text && std::string_view(text).starts_with(prefix);
}

// The page's own document: "/" or "/index.html" of its origin, whatever
// query or fragment follows.
bool is_page_document(const char* uri)
{
    if (!uri)
        return false;
    std::string_view address(uri);
    address = address.substr(0, address.find_first_of("?#"));
    const std::string root = std::string(page_origin) + "/";
    return address == root || address == root + "index.html";
}

// The page may only ever show itself: its own document, plus the inline
// documents of its frames and the blobs it builds. Everything else, other
// addresses of its own scheme, the network and file: included, is refused;
// links for the outside world go through the URL opener instead. So is
// about:blank: a navigation decision does not say which frame it is for, and
// in the top frame an empty page would replace the page (the response check
// below never sees it). A frame without an address has its empty document
// from the start, without a navigation.
bool is_page_navigation(const char* uri)
{
    if (is_page_document(uri) || starts_with(uri, std::string("blob:") + page_origin + "/"))
        return true;
    return uri && std::string_view(uri) == "about:srcdoc";
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (is_page_navigation(uri))
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        // There is one window; the page never opens another.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        // Navigation decisions do not say which frame they are for; this one
        // does. Anything but the page's own document arriving for the top
        // frame (a blob, an empty page) would replace the page and every
        // unsaved document with it: the load is dropped and the page stays.
        if (webkit_response_policy_decision_is_main_frame_main_resource(response)
            && !is_page_document(webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response)))) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        // Nothing is ever downloaded.
        if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer)
{
    for (GList* item = webkit_context_menu_get_items(menu); item;) {
        GList* next = item->next;
        auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
        auto action = webkit_context_menu_item_get_stock_action(entry);
        for (auto refused : navigation_actions) {
            if (action == refused) {
                webkit_context_menu_remove(menu, entry);
                break;
            }
        }
        item = next;
    }
    return FALSE;
}

} // namespace

void install_navigation_policy(WebKitWebView* view)
{
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

} // namespace velloran::platform::gtk
