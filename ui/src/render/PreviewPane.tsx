import type { Settings } from '../shell/settings';

export interface PreviewPaneProps {
  source: string;
  settings: Settings;
  scrollRatio: number;
}

// Placeholder until the renderer lands; renders nothing.
export function PreviewPane(_props: PreviewPaneProps) {
  return null;
}
