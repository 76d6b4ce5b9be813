import { useCallback, useState } from 'react';
import { closedSlashTrigger, nextSlashTrigger, type SlashTriggerReport, type SlashTriggerState } from './slashTrigger';

/**
 * The drawn menu's copy of the editor's slash state: `report` is what the
 * detector writes through. Choosing and closing go through the editor's
 * state, which reports back here.
 */
export function useSlashTrigger(): { trigger: SlashTriggerState; report: SlashTriggerReport } {
  const [trigger, setTrigger] = useState<SlashTriggerState>(closedSlashTrigger);
  const report = useCallback<SlashTriggerReport>((found) => setTrigger((current) => nextSlashTrigger(current, found)), []);
  return { trigger, report };
}
