// The end-to-end checks that share one started program (shared_program/program.mjs),
// in this order: the welcome document's emoji first, while nothing else has
// been opened; the window's security last, since it sends the page away.

import './shared_program/emoji.mjs';
import './shared_program/keys.mjs';
import './shared_program/editorTools.mjs';
import './shared_program/preview.mjs';
import './shared_program/gutter.mjs';
import './shared_program/panels.mjs';
import './shared_program/typing_stress.mjs';
import './shared_program/window_security.mjs';
