/** The line break a document is written with. */
export type LineBreak = '\n' | '\r\n' | '\r';

const ANY_BREAK = /\r\n?|\n/g;

/** The document's line break: the first one in it, or "\n" when it has none. */
export function lineBreakOf(text: string): LineBreak {
  const match = /\r\n?|\n/.exec(text);
  return (match?.[0] as LineBreak | undefined) ?? '\n';
}

/**
 * The text with every line break written as its first one, so a file of
 * mixed endings is edited and saved with one kind; text with one kind
 * already comes back as the same string.
 */
export function uniformLineBreaks(text: string): string {
  const lineBreak = lineBreakOf(text);
  let mixed = false;
  for (const match of text.matchAll(ANY_BREAK)) {
    if (match[0] !== lineBreak) {
      mixed = true;
      break;
    }
  }
  return mixed ? text.replace(ANY_BREAK, lineBreak) : text;
}

/** Every line break in `text` written as `lineBreak`. */
export function withLineBreaks(text: string, lineBreak: LineBreak): string {
  return text.replace(ANY_BREAK, lineBreak);
}
