/** Sizes, in px, that one density preset gives the chrome and the panes. */
export interface DensityPreset {
  toolbarH: number;
  toolbarPadY: number;
  toolbarPadX: number;
  iconBtn: number;
  iconSize: number;
  statusbarH: number;
  statusbarFs: number;
  paneHeaderPadY: number;
  previewPadY: number;
  previewPadX: number;
  editorPadY: number;
  editorPadX: number;
}

/** The custom property each preset field is published as. */
export const densityVariables: Readonly<Record<keyof DensityPreset, string>> = Object.freeze({
  toolbarH: '--toolbar-min-h',
  toolbarPadY: '--toolbar-pad-y',
  toolbarPadX: '--toolbar-pad-x',
  iconBtn: '--icon-btn-size',
  iconSize: '--icon-size',
  statusbarH: '--statusbar-min-h',
  statusbarFs: '--statusbar-fs',
  paneHeaderPadY: '--pane-header-pad-y',
  previewPadY: '--preview-pad-y',
  previewPadX: '--preview-pad-x',
  editorPadY: '--editor-pad-y',
  editorPadX: '--editor-pad-x',
});

export const densityPresets: Readonly<Record<string, Readonly<DensityPreset>>> = Object.freeze({
  compact: Object.freeze({
    toolbarH: 30, toolbarPadY: 2, toolbarPadX: 6, iconBtn: 24, iconSize: 14, statusbarH: 20,
    statusbarFs: 10, paneHeaderPadY: 6, previewPadY: 8, previewPadX: 12, editorPadY: 6, editorPadX: 10,
  }),
  comfortable: Object.freeze({
    toolbarH: 36, toolbarPadY: 4, toolbarPadX: 8, iconBtn: 28, iconSize: 15, statusbarH: 22,
    statusbarFs: 11, paneHeaderPadY: 8, previewPadY: 12, previewPadX: 18, editorPadY: 10, editorPadX: 16,
  }),
  spacious: Object.freeze({
    toolbarH: 46, toolbarPadY: 8, toolbarPadX: 12, iconBtn: 32, iconSize: 17, statusbarH: 26,
    statusbarFs: 12, paneHeaderPadY: 12, previewPadY: 24, previewPadX: 32, editorPadY: 18, editorPadX: 26,
  }),
});

/** Presets in the order the settings dialog lists them, with its label and description. */
export const densityChoices = [
  { value: 'compact', label: 'Compact', description: 'Tighter spacing, smaller icons' },
  { value: 'comfortable', label: 'Comfortable', description: 'Default — balanced sizing' },
  { value: 'spacious', label: 'Spacious', description: 'Big icons, more breathing room' },
] as const;

/** The preset of a density name; an unknown name gets the default preset. */
export function densityPreset(name: string): Readonly<DensityPreset> {
  return Object.hasOwn(densityPresets, name) ? densityPresets[name] : densityPresets.comfortable;
}
