import { useDeferredValue, useEffect, useMemo, useRef, useState } from 'react';
import { statsOf, textStats, WordCounter, type TextStats } from './textStats';

/** Above this many UTF-16 units a count costs enough to wait for a pause in typing. */
const largeText = 100_000;
/** How long typing must rest before a large text is recounted. */
const quietMs = 250;
/** A jump in length this big is a tab switch or a paste, not typing: count at once. */
const jumpChars = 1_000;
/**
 * A large text is counted this many characters per task: a few milliseconds
 * each. Counted in one go, a 50 MB document held the page for most of a second.
 */
const sliceChars = 1_000_000;

/**
 * Counts of the text, kept off the keystroke path.
 *
 * The counts follow a deferred copy of the text, so React paints a keystroke
 * before it recounts, and are memoised per text, so renders that leave the
 * text alone (cursor moves, a dirty flag flipping) count nothing. A count is
 * one uninterruptible linear pass, a few milliseconds for a megabyte, which
 * is still too much to spend between every two keys of someone typing into
 * such a document; above `largeText` the recount waits until typing rests,
 * and goes a slice at a time, the counts on show staying those of the last
 * text counted whole.
 */
export function useTextStats(text: string): TextStats {
  const counted = useDeferredValue(text);
  const large = counted.length > largeText;
  const small = useMemo(() => (large ? undefined : textStats(counted)), [large, counted]);
  // The text the large-text counts belong to; strings are shared, not copied.
  const settledText = useRef<string | undefined>(large ? counted : undefined);
  const [settled, setSettled] = useState<TextStats | undefined>(() =>
    large && counted.length <= sliceChars ? textStats(counted) : undefined,
  );

  useEffect(() => {
    if (!large) {
      settledText.current = undefined;
      return;
    }
    const previous = settledText.current;
    if (previous === counted) return;
    const typing = previous !== undefined && Math.abs(previous.length - counted.length) < jumpChars;
    let counter: WordCounter | undefined;
    const slice = () => {
      counter ??= new WordCounter(counted);
      if (!counter.count(sliceChars)) {
        timer = setTimeout(slice, 0);
        return;
      }
      settledText.current = counted;
      setSettled(statsOf(counted, counter.words));
    };
    let timer = setTimeout(slice, typing ? quietMs : 0);
    return () => clearTimeout(timer);
  }, [large, counted]);

  return small ?? settled ?? textStats('');
}
