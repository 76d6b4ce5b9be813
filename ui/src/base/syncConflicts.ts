// The copies sync tools leave beside a file when two machines changed it at
// once, and the copies this program keeps when another program wrote a file
// in the moment of a save. Recognised by name only: the names follow fixed
// patterns, and reading every file of a vault to find out would cost a scan.

import { lastSegment } from './paths';

const patterns: RegExp[] = [
  // "note.sync-conflict-20261217-101500-ABCDEFG.md"
  /^(.+?)\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{4,}((?:\.[^.]*)?)$/,
  // "note (conflicted copy 2026-12-17).md", "note (Ann's conflicted copy 2026-12-17).md",
  // "note (conflicted copy 2026-12-17 101500).md", "note (Laptop's conflicted copy 2026-12-17 (1)).md"
  /^(.+?) \((?:[^()]*'s )?conflicted copy \d{4}-\d{2}-\d{2}(?: \d{6})?(?: \(\d+\))?\)((?:\.[^.]*)?)$/,
  // "note (conflict 2026-12-17 101500).md", "note (conflict 2026-12-17 101500 2).md"
  /^(.+?) \(conflict \d{4}-\d{2}-\d{2} \d{6}(?: \d+)?\)((?:\.[^.]*)?)$/,
];

/** The path of the file `path` is a conflict copy of, beside it; null when it is not one. */
export function originalOf(path: string): string | null {
  const name = lastSegment(path);
  for (const pattern of patterns) {
    const match = pattern.exec(name);
    if (match) return path.slice(0, path.length - name.length) + match[1] + match[2];
  }
  return null;
}

/** Whether the text holds a conflict left unresolved by a merge tool: the three marker lines in order. */
export function hasConflictMarkers(text: string): boolean {
  return /^<{7}(?: .*)?\r?\n[\s\S]*?^={7}\r?\n[\s\S]*?^>{7}(?: .*)?$/m.test(text);
}
