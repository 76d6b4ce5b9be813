const separators = /[\\/]/;

/** The last path segment after splitting at every forward slash and backslash. */
export function lastSegment(path: string): string {
  const parts = path.split(separators);
  return parts[parts.length - 1];
}

/** Longest path the status bar shows whole. */
export const statusPathLimit = 48;

/**
 * A path cut down for the status bar: whole when short enough, else the first
 * segment, an ellipsis and the last two segments.
 *
 * The elided form joins with the kind of separator the path itself uses first,
 * so Windows paths read D:\…\notes\a.md while POSIX paths read /…/notes/a.md
 * rather than gaining backslashes they never had.
 */
export function shortenPath(path: string): string {
  // Counted and cut in code points: a cut between the two halves of an emoji
  // or another character beyond the first plane would draw a broken glyph.
  const characters = [...path];
  if (characters.length <= statusPathLimit) return path;
  const segments = path.split(separators);
  if (segments.length <= 2) return `…${characters.slice(-statusPathLimit).join('')}`;
  const sep = path.match(separators)?.[0] ?? '\\';
  return `${segments[0]}${sep}…${sep}${segments.slice(-2).join(sep)}`;
}
