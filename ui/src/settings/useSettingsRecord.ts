import { useCallback, useRef, useState } from 'react';
import { changedFields, defaultSettings, saveSettings, withEarlyChanges, type Settings } from './settings';

export interface SettingsRecord {
  settings: Settings;
  /** Puts a record in force and stores it. */
  change(record: Settings): void;
  /** Takes in the stored record once the host has given it. */
  adoptStored(stored: Settings): void;
}

/**
 * The settings in force. Until the stored record arrives the page runs on the
 * defaults, and a change made in that moment is not stored at once: a whole
 * record built on the defaults would overwrite everything the user had saved
 * (keys from later versions included). It is merged into the stored record
 * when that arrives, field by field, and stored then.
 */
export function useSettingsRecord(): SettingsRecord {
  const [settings, setSettings] = useState<Settings>(() => ({ ...defaultSettings }));
  // null once the stored record is in; until then, what the user changed.
  const early = useRef<{ inForce: Settings; changed: Set<string> } | null>({
    inForce: { ...defaultSettings },
    changed: new Set(),
  });

  const change = useCallback((record: Settings) => {
    setSettings(record);
    const pending = early.current;
    if (pending === null) {
      void saveSettings(record);
      return;
    }
    for (const key of changedFields(pending.inForce, record)) pending.changed.add(key);
    pending.inForce = record;
  }, []);

  const adoptStored = useCallback((stored: Settings) => {
    const pending = early.current;
    early.current = null;
    if (pending === null || pending.changed.size === 0) {
      setSettings(stored);
      return;
    }
    const merged = withEarlyChanges(stored, pending.inForce, pending.changed);
    setSettings(merged);
    void saveSettings(merged);
  }, []);

  return { settings, change, adoptStored };
}
