import katex from 'katex';

/**
 * KaTeX markup for one formula. Parse errors come back from KaTeX itself as its
 * red "katex-error" span (throwOnError is off); anything else KaTeX throws is
 * caught here so one bad formula never stops the document.
 */
export function texToHtml(tex: string, displayMode: boolean): string {
  try {
    const html = katex.renderToString(tex, { throwOnError: false, displayMode });
    return displayMode ? `<div class="katex-block">${html}</div>` : html;
  } catch (e) {
    const tag = displayMode ? 'div' : 'span';
    return `<${tag} class="katex-error">${escapeText(errorMessage(e))}</${tag}>`;
  }
}

function errorMessage(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

function escapeText(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}
