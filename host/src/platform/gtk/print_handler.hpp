#pragma once

// The page's print requests (window.print() in the page or in one of its
// frames) on the GTK backend. Internal to platform/gtk.

#include <webkit2/webkit2.h>

namespace velloran::platform::gtk {

/// Environment variable that, when it names a file, makes the print dialog
/// answer itself: "Print to File" as PDF into that file. Only the end-to-end
/// tests set it.
inline constexpr const char* print_to_file_variable = "VELLORAN_PRINT_TO_FILE";

/// Hooks the view's print requests. WebKit then shows GTK's print dialog for
/// the frame that asked, so a hidden frame prints its own document and not
/// the page around it; the dialog's "Print to File" printer writes PDF. With
/// `print_to_file_variable` set, the dialog is preset to that printer and
/// file and confirmed as soon as the printer is listed. UI thread.
void install_print_handler(WebKitWebView* view);

} // namespace velloran::platform::gtk
