import { useMemo, useRef, useState, type ReactNode } from 'react';
import type { OverwriteAnswer } from '../host/documentFiles';
import { lineBreakOf } from '../base/lineEndings';
import { markedMessage } from './diskChanges';
import { MergeDialog } from './MergeDialog';
import { OverwriteQuestion } from './OverwriteQuestion';
import { conflictsOf, mergedText, withConflictMarkers, type MergePart, type Side } from './mergeParts';
import { trashConflictCopy } from '../host/hostClient';
import { errorText } from '../host/transport';
import { lastSegment } from '../base/paths';
import { originalOf } from '../base/syncConflicts';
import type { PendingMerge } from './useDiskWatch';
import type { Documents, SaveConflicts } from './useDocuments';

export interface MergeFlow {
  /** What a save does about another program's change: asks, and merges when told to. */
  saveConflicts: SaveConflicts;
  /** Merges the file's version on disk into tab `id`, asking about overlapping changes. */
  start(id: string): void;
  /** Opens the original of the conflict copy in tab `id` and lets the user take the copy's differences into it. */
  compareCopy(id: string): void;
  /** Moves the conflict copy in tab `id` to the trash and closes its tab. */
  trashCopy(id: string): void;
  /** True while the question or the merge dialog is up. */
  dialogOpen: boolean;
  dialogs: ReactNode;
}

/** The choices under way: tab `id` takes, per conflict, its own lines or the other side's. */
interface Pending {
  id: string;
  title: string;
  sides: { mine: string; theirs: string };
  parts: MergePart[];
  choices: (Side | undefined)[];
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
  const [pending, setPending] = useState<Pending | null>(null);
  const latest = useRef({ docs, merge, show });
  latest.current = { docs, merge, show };

  const { start, saveConflicts, compareCopy, trashCopy } = useMemo(() => {
    const start = (id: string) => {
      void latest.current.merge(id).then(
        (found) =>
          found &&
          setPending({
            ...found,
            title: `Merge ${found.name} with the version on disk`,
            sides: { mine: 'Mine', theirs: 'On disk' },
            choices: [],
          }),
      );
    };
    const compareCopy = (id: string) => {
      const { docs, show } = latest.current;
      const copy = docs.current().tabs.find((t) => t.id === id);
      const original = copy?.filePath === undefined ? null : originalOf(copy.filePath);
      if (!copy?.filePath || original === null) return;
      const copyName = lastSegment(copy.filePath);
      const name = lastSegment(original);
      // The diff's libraries stay out of the start-up script until a comparison needs them.
      void Promise.all([docs.openPath(original), import('./threeWayMerge')]).then(([, { compareTexts }]) => {
        const tab = docs.current().tabs.find((t) => t.filePath === original);
        if (!tab) return;
        const parts = compareTexts(tab.content, copy.content);
        if (conflictsOf(parts).length === 0) {
          show(`${copyName} holds the same text as ${name}`);
          return;
        }
        setPending({ id: tab.id, title: `Compare ${name} with ${copyName}`, sides: { mine: name, theirs: copyName }, parts, choices: [] });
      });
    };
    const trashCopy = (id: string) => {
      const { docs, show } = latest.current;
      const copy = docs.current().tabs.find((t) => t.id === id);
      if (!copy?.filePath || originalOf(copy.filePath) === null) return;
      const name = lastSegment(copy.filePath);
      trashConflictCopy(copy.filePath).then(
        () => {
          latest.current.docs.closeTab(id);
          show(`Moved ${name} to the trash`);
        },
        (e) => show(errorText(e)),
      );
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
    return { start, saveConflicts, compareCopy, trashCopy };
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
        title={pending.title}
        sides={pending.sides}
        conflicts={conflicts}
        choices={pending.choices}
        onChoose={choose}
        onMarkConflicts={markConflicts}
        onClose={() => setPending(null)}
      />
    );
  }

  return { saveConflicts, start, compareCopy, trashCopy, dialogOpen: asked !== null || pending !== null, dialogs };
}
