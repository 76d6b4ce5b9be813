import { useMemo, useRef, useState, type ReactNode } from 'react';
import type { OverwriteAnswer } from '../host/documentFiles';
import { lineBreakOf } from '../base/lineEndings';
import { markedMessage } from './diskChanges';
import { MergeDialog } from './MergeDialog';
import { OverwriteQuestion } from './OverwriteQuestion';
import { conflictsOf, mergedText, withConflictMarkers, type Side } from './threeWayMerge';
import type { PendingMerge } from './useDiskWatch';
import type { Documents, SaveConflicts } from './useDocuments';

export interface MergeFlow {
  /** What a save does about another program's change: asks, and merges when told to. */
  saveConflicts: SaveConflicts;
  /** Merges the file's version on disk into tab `id`, asking about overlapping changes. */
  start(id: string): void;
  /** True while the question or the merge dialog is up. */
  dialogOpen: boolean;
  dialogs: ReactNode;
}

interface Asked {
  question: string;
  answer: (answer: OverwriteAnswer) => void;
}

/**
 * Merging instead of choosing one side: the question a save asks before
 * overwriting, and the dialog for changes both sides made to the same lines.
 * Every answer goes into the tab's text as it is given, as an undoable change.
 */
export function useMergeFlow(
  docs: Documents,
  merge: (id: string) => Promise<PendingMerge | undefined>,
  show: (text: string) => void,
): MergeFlow {
  const [asked, setAsked] = useState<Asked | null>(null);
  const [pending, setPending] = useState<(PendingMerge & { choices: (Side | undefined)[] }) | null>(null);
  const latest = useRef({ docs, merge, show });
  latest.current = { docs, merge, show };

  const { start, saveConflicts } = useMemo(() => {
    const start = (id: string) => {
      void latest.current.merge(id).then((found) => found && setPending({ ...found, choices: [] }));
    };
    const saveConflicts: SaveConflicts = {
      ask: (question) =>
        new Promise<OverwriteAnswer>((resolve) =>
          setAsked({
            question,
            answer: (answer) => {
              setAsked(null);
              resolve(answer);
            },
          }),
        ),
      merge: start,
    };
    return { start, saveConflicts };
  }, []);

  let dialogs: ReactNode = null;
  if (asked) {
    dialogs = <OverwriteQuestion question={asked.question} onAnswer={asked.answer} />;
  } else if (pending) {
    const conflicts = conflictsOf(pending.parts);
    const choose = (index: number, side: Side) => {
      const choices = [...pending.choices];
      choices[index] = side;
      docs.updateTab(pending.id, (tab) => ({ ...tab, content: mergedText(pending.parts, choices) }));
      const decided = conflicts.every((_, i) => choices[i] !== undefined);
      setPending(decided ? null : { ...pending, choices });
    };
    const markConflicts = () => {
      const undecided = conflicts.filter((_, i) => pending.choices[i] === undefined).length;
      docs.updateTab(pending.id, (tab) => ({
        ...tab,
        content: withConflictMarkers(pending.parts, lineBreakOf(tab.content), pending.choices),
      }));
      setPending(null);
      show(markedMessage(undecided));
    };
    dialogs = (
      <MergeDialog
        name={pending.name}
        conflicts={conflicts}
        choices={pending.choices}
        onChoose={choose}
        onMarkConflicts={markConflicts}
        onClose={() => setPending(null)}
      />
    );
  }

  return { saveConflicts, start, dialogOpen: asked !== null || pending !== null, dialogs };
}
