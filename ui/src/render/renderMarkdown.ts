import { markdownParser } from './markdownParser';

/**
 * The HTML fragment for a whole Markdown document. Synchronous and
 * stateless: footnote numbers and heading slugs start afresh on each call.
 * Relative pictures resolve against the folder of `documentPath`.
 */
export function renderMarkdown(source: string, documentPath: string | null = null): string {
  try {
    return markdownParser.render(source, { documentPath });
  } catch (e) {
    return renderFailure(source, e);
  }
}

/** Nothing the parser throws may take the preview or an export down; show the text instead. */
export function renderFailure(source: string, e: unknown): string {
  const message = e instanceof Error ? e.message : String(e);
  const escape = markdownParser.utils.escapeHtml;
  return `<pre class="render-error" title="${escape(message)}">${escape(source)}</pre>\n`;
}
