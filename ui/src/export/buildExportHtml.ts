import { codeColours } from '../render/codeColours';
import { renderMarkdown } from '../render/renderMarkdown';
import { escapeHtml } from './escapeHtml';

/** The class of the `article` that holds the body; every rule below is scoped by it. */
export const exportClass = 'folvex-export';

// Whatever later opens the file resolves this; only the path is pinned to the
// KaTeX version the page renders with.
const katexStylesheet = 'https://cdn.jsdelivr.net/npm/katex@0.16.11/dist/katex.min.css';

const rules = [
  'body { font-family: -apple-system, BlinkMacSystemFont, "Segoe UI", "Helvetica Neue", Arial, sans-serif; line-height: 1.7; margin: 0; padding: 2rem; font-size: 16px; }',
  '.folvex-export { max-width: 780px; margin: 0 auto; }',
  '.folvex-export h1, .folvex-export h2, .folvex-export h3, .folvex-export h4 { line-height: 1.25; margin-top: 1.6em; margin-bottom: 0.6em; }',
  '.folvex-export h1 { font-size: 2em; border-bottom: 1px solid #eaecef; padding-bottom: .3em; }',
  '.folvex-export h2 { font-size: 1.5em; border-bottom: 1px solid #eaecef; padding-bottom: .3em; }',
  '.folvex-export code { font-family: ui-monospace, SFMono-Regular, Menlo, monospace; background: rgba(175,184,193,.2); padding: .15em .35em; border-radius: 4px; font-size: 0.9em; }',
  '.folvex-export pre { background: #f6f8fa; padding: 1em; border-radius: 6px; overflow-x: auto; }',
  '.folvex-export pre code { background: transparent; padding: 0; }',
  '.folvex-export blockquote { border-left: 4px solid #d0d7de; color: #57606a; padding: 0 1em; margin: 1em 0; }',
  '.folvex-export table { border-collapse: collapse; margin: 1em 0; }',
  '.folvex-export table th, .folvex-export table td { border: 1px solid #d0d7de; padding: .4em .8em; }',
  '.folvex-export table th { background: #f6f8fa; }',
  '.folvex-export img { max-width: 100%; }',
  '.folvex-export hr { border: 0; border-top: 1px solid #eaecef; }',
  '.katex-block { text-align: center; margin: 1em 0; overflow-x: auto; }',
  '.task-list-item { list-style: none; }',
  '.task-list-item input { margin-right: .5em; }',
];

const themeLines = {
  dark: 'body { background:#1e1e1e; color:#e6e6e6; } .folvex-export a{color:#7cb7ff;}',
  // Code is coloured in light exports only: the dark line keeps the light code blocks of the rules above.
  light: 'body { background:#fff; color:#1f2328; } .folvex-export a{color:#0969da;} ' + codeColours.light,
};

/** The export theme's addition; anything but "dark" reads as light. */
function themeLine(theme: string): string {
  return theme === 'dark' ? themeLines.dark : themeLines.light;
}

/**
 * The standalone document for a Markdown source, diagrams still as their
 * source text and pictures from the disk still at the host's picture route;
 * relative pictures resolve against the folder of `documentPath`. Throws only
 * if rendering does.
 */
export function buildExportHtml(source: string, title: string, theme: string, documentPath: string | null = null): string {
  const stylesheet = '\n' + rules.map((rule) => rule + '\n').join('') + '\n' + themeLine(theme);
  return [
    '<!doctype html>',
    '<html lang="en">',
    '<head>',
    '<meta charset="utf-8" />',
    `<title>${escapeHtml(title)}</title>`,
    `<style>${stylesheet}</style>`,
    `<link rel="stylesheet" href="${katexStylesheet}" />`,
    '</head>',
    `<body><article class="${exportClass}">${renderMarkdown(source, documentPath)}</article></body>`,
    '</html>',
  ].join('\n');
}
