import hljs from 'highlight.js';

/**
 * markdown-it's `highlight` option. Returning a whole `<pre>` makes markdown-it
 * take it as the block's markup; a known language gets highlight.js markup,
 * anything else (or a highlight.js failure) plain escaped code.
 */
export function highlightCode(code: string, lang: string): string {
  if (lang && hljs.getLanguage(lang)) {
    try {
      const highlighted = hljs.highlight(code, { language: lang, ignoreIllegals: true }).value;
      return `<pre class="hljs"><code class="language-${escapeHtml(lang)}">${highlighted}</code></pre>`;
    } catch {
      // fall through to plain code
    }
  }
  return `<pre class="hljs"><code>${escapeHtml(code)}</code></pre>`;
}

function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}
