/** What the preview's text is laid out with: its font size and the article's width, in px. */
export interface TextMetrics {
  fontSize: number;
  width: number;
}

// Proportions of the preview's stylesheet: body lines are 1.75 em apart, code
// is a little smaller, and an average proportional character is about half an em wide.
const LINE = 1.75;
const CODE_LINE = 0.9 * 1.5;
const CHAR = 0.5;
const CODE_CHAR = 0.9 * 0.6;

/**
 * A guess at the height a block of rendered HTML takes, until it is measured.
 * It only has to be near: it places the blocks not yet seen, so the scroll bar
 * is about right and following the editor lands near the right place.
 */
export function estimateBlockHeight(html: string, { fontSize, width }: TextMetrics): number {
  const em = fontSize;
  const lineHeight = em * LINE;
  const tag = /^\s*<([a-z][a-z0-9]*)/i.exec(html)?.[1]?.toLowerCase() ?? 'p';
  const text = textLength(html);
  const wrapped = (chars: number, charWidth: number, available = width) =>
    Math.max(1, Math.ceil((chars * charWidth) / Math.max(available, charWidth * 20)));

  switch (tag) {
    case 'h1':
    case 'h2':
    case 'h3':
    case 'h4':
    case 'h5':
    case 'h6': {
      const size = { h1: 2, h2: 1.5, h3: 1.25 }[tag as 'h1' | 'h2' | 'h3'] ?? 1;
      return wrapped(text, em * size * CHAR) * em * size * 1.3 + em * size * 1.7 + (size >= 1.5 ? em * 0.5 : 0);
    }
    case 'pre': {
      const lines = count(html, '\n') || 1;
      return lines * em * CODE_LINE + em * 2.2 + em;
    }
    case 'table': {
      const rows = count(html, '<tr') || 1;
      return rows * (lineHeight + em * 1.1) + em * 1.2;
    }
    case 'ul':
    case 'ol': {
      const items = count(html, '<li') || 1;
      return Math.max(items, wrapped(text, em * CHAR, width - em * 1.7)) * (lineHeight + em * 0.35) + em;
    }
    case 'hr':
      return em * 4.4;
    case 'div':
      if (html.includes('mermaid-graph')) return 300;
      if (html.includes('katex-block')) return em * 4.2;
      return wrapped(text, em * CHAR) * lineHeight + em;
    default:
      return wrapped(text, tag === 'code' ? em * CODE_CHAR : em * CHAR) * lineHeight + em;
  }
}

/** Characters of text in `html`: tags dropped, each character reference counted once. */
function textLength(html: string): number {
  let length = 0;
  let inTag = false;
  let inReference = false;
  for (let i = 0; i < html.length; i++) {
    const c = html.charCodeAt(i);
    if (inTag) {
      if (c === 62 /* > */) inTag = false;
    } else if (c === 60 /* < */) {
      inTag = true;
    } else if (inReference) {
      if (c === 59 /* ; */) inReference = false;
    } else {
      if (c === 38 /* & */) inReference = true;
      if (c !== 10) length++;
    }
  }
  return length;
}

function count(text: string, part: string): number {
  let found = 0;
  for (let i = text.indexOf(part); i >= 0; i = text.indexOf(part, i + part.length)) found++;
  return found;
}
