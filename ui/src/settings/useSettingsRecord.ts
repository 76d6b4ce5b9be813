import { useCallback, useState } from 'react';
import { loadSettings, saveSettings, type Settings } from './settings';

export interface SettingsRecord {
  settings: Settings;
  /** Puts a record in force and stores it. */
  change(record: Settings): void;
}

/**
 * The settings in force, from the first render on the stored record the host
 * handed the page before it started; every change is stored whole, at once.
 */
export function useSettingsRecord(): SettingsRecord {
  const [settings, setSettings] = useState(loadSettings);
  const change = useCallback((record: Settings) => {
    setSettings(record);
    void saveSettings(record);
  }, []);
  return { settings, change };
}
