// The typing floor: a bare CodeMirror page (basic setup, Markdown with GFM and
// the fenced-code languages, line wrapping) showing document.md, which the
// floor window serves beside it. Nothing else runs in the page.
import { EditorView, basicSetup } from 'codemirror';
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { languages } from '@codemirror/language-data';

const text = await (await fetch('/document.md')).text();
new EditorView({
  doc: text,
  extensions: [basicSetup, markdown({ base: markdownLanguage, codeLanguages: languages }), EditorView.lineWrapping],
  parent: document.body,
});
