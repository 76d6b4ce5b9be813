// The end-to-end checks that share one started program (shared_program/program.mjs),
// one group after another, each on a page loaded anew. The window's security
// goes last: it tries to send the page away, and a program that let it would
// fail every check after it.

import './shared_program/emoji.mjs';
import './shared_program/keys.mjs';
import './shared_program/editorTools.mjs';
import './shared_program/slashAndFind.mjs';
import './shared_program/preview.mjs';
import './shared_program/localFiles.mjs';
import './shared_program/gutter.mjs';
import './shared_program/wikiLinks.mjs';
import './shared_program/panels.mjs';
import './shared_program/disk_changes.mjs';
import './shared_program/vault_watch.mjs';
import './shared_program/typing_stress.mjs';
import './shared_program/vimKeys.mjs';
import './shared_program/keyboard.mjs';
import './shared_program/file_history.mjs';
import './shared_program/bigDocuments.mjs';
import './shared_program/window_security.mjs';
