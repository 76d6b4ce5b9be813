import { useCallback, useState } from 'react';
import { closedSlashTrigger, nextSlashTrigger, type SlashTriggerReport, type SlashTriggerState } from './slashTrigger';

/**
 * The pane's slash trigger state: `report` is what the detector writes through,
 * `close` is the menu's way back to the closed value.
 */
export function useSlashTrigger(): { trigger: SlashTriggerState; report: SlashTriggerReport; close: () => void } {
  const [trigger, setTrigger] = useState<SlashTriggerState>(closedSlashTrigger);
  const report = useCallback<SlashTriggerReport>((found) => setTrigger((current) => nextSlashTrigger(current, found)), []);
  const close = useCallback(() => setTrigger(closedSlashTrigger), []);
  return { trigger, report, close };
}
