// What a merge's parts become: the conflicts, the text with each decided, the
// text with the conflicts written out. Apart from the diff that finds the
// parts (threeWayMerge), so that its libraries load only when a merge is made.

/** A stretch of the merged text: agreed lines, or lines both sides changed differently. */
export type MergePart =
  | { kind: 'same'; lines: string[] }
  | { kind: 'conflict'; base: string[]; mine: string[]; theirs: string[] };

/** Which side a conflict takes. */
export type Side = 'mine' | 'theirs';

/** The conflicts among the parts, in text order. */
export function conflictsOf(parts: MergePart[]): Extract<MergePart, { kind: 'conflict' }>[] {
  return parts.filter((part): part is Extract<MergePart, { kind: 'conflict' }> => part.kind === 'conflict');
}

/**
 * The merged text with each conflict taking the side chosen for it, by its
 * place among the conflicts; a conflict not decided yet keeps the user's lines.
 */
export function mergedText(parts: MergePart[], choices: readonly (Side | undefined)[] = []): string {
  let conflict = 0;
  let text = '';
  for (const part of parts) {
    if (part.kind === 'same') text += part.lines.join('');
    else text += (choices[conflict++] === 'theirs' ? part.theirs : part.mine).join('');
  }
  return text;
}

/** Marker lines, named as the user knows the two sides. */
export const conflictMarkers = { mine: '<<<<<<< Mine', split: '=======', theirs: '>>>>>>> On disk' } as const;

/**
 * The merged text with every undecided conflict written out between the
 * conventional markers, each side's lines ending in `lineBreak` so the
 * markers stay on lines of their own.
 */
export function withConflictMarkers(parts: MergePart[], lineBreak: string, choices: readonly (Side | undefined)[] = []): string {
  const block = (lines: string[]) => {
    const text = lines.join('');
    return text === '' || text.endsWith('\n') ? text : text + lineBreak;
  };
  let conflict = 0;
  let text = '';
  for (const part of parts) {
    if (part.kind === 'same') {
      text += part.lines.join('');
      continue;
    }
    const choice = choices[conflict++];
    if (choice) {
      text += (choice === 'theirs' ? part.theirs : part.mine).join('');
      continue;
    }
    if (text !== '' && !text.endsWith('\n')) text += lineBreak;
    text +=
      conflictMarkers.mine + lineBreak + block(part.mine) +
      conflictMarkers.split + lineBreak + block(part.theirs) +
      conflictMarkers.theirs + lineBreak;
  }
  return text;
}
