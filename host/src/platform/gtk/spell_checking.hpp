#pragma once

// Spell checking of the page's editable text on the GTK backend. Internal to
// platform/gtk.

#include <webkit2/webkit2.h>

namespace velloran::platform::gtk {

/// Turns on WebKit's spell checker for `context` with the languages of the
/// user's locale that have a dictionary, or fallback_spelling_language when
/// none has; a second call does nothing. Whether a given text is checked is
/// then up to its element's spellcheck attribute, which the page sets from its
/// settings. Loading the dictionaries blocks for a moment (about 0.4 s on a
/// busy machine), so this waits until the page first asks. UI thread.
void enable_spell_checking(WebKitWebContext* context);

} // namespace velloran::platform::gtk
