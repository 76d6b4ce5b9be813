import { defaultSettings, type Settings } from '../settings/settings';
import type { IconName } from '../base/Icon';

export type SettingsSection = 'appearance' | 'editor' | 'preview' | 'startup';

/** The dialog's sections, in the order of its navigation. */
export const settingsSections: readonly { id: SettingsSection; label: string; icon: IconName }[] = [
  { id: 'appearance', label: 'Appearance', icon: 'palette' },
  { id: 'editor', label: 'Editor', icon: 'edit' },
  { id: 'preview', label: 'Preview', icon: 'eye' },
  { id: 'startup', label: 'Startup', icon: 'cog' },
];

/** The record with one field replaced; every other field, unknown keys included, kept. */
export function withField<K extends keyof Settings>(record: Settings, field: K, value: Settings[K]): Settings {
  return { ...record, [field]: value };
}

/** Exactly the default record: fields the defaults do not have are dropped. */
export function resetRecord(): Settings {
  return { ...defaultSettings };
}

type SliderField = 'editorFontSize' | 'editorLineHeight' | 'previewFontSize' | 'previewMaxWidth';

export interface Slider {
  field: SliderField;
  label: string;
  min: number;
  max: number;
  step: number;
  /** Appended to the value in the label. */
  unit: '' | 'px';
  /** Whole numbers only; otherwise a decimal number. */
  integer: boolean;
}

export const sliders: Readonly<Record<SliderField, Slider>> = {
  editorFontSize: { field: 'editorFontSize', label: 'Font size', min: 12, max: 24, step: 1, unit: 'px', integer: true },
  editorLineHeight: { field: 'editorLineHeight', label: 'Line height', min: 1.4, max: 2.2, step: 0.05, unit: '', integer: false },
  previewFontSize: { field: 'previewFontSize', label: 'Preview font size', min: 14, max: 22, step: 1, unit: 'px', integer: true },
  previewMaxWidth: { field: 'previewMaxWidth', label: 'Max content width', min: 600, max: 1100, step: 20, unit: 'px', integer: true },
};

/** The label over a slider, with the value as it is, even where the slider cannot go. */
export function sliderLabel(slider: Slider, value: number): string {
  return `${slider.label} \u2014 ${value}${slider.unit}`;
}

/** Where the slider sits for a value: the value, or the nearest end of its range. */
export function sliderPosition(slider: Slider, value: number): number {
  return Math.min(Math.max(value, slider.min), slider.max);
}

/** The number a slider's input reports, taken as an integer or decimal as the field wants. */
export function sliderValue(slider: Slider, input: string): number {
  return slider.integer ? Number.parseInt(input, 10) : Number.parseFloat(input);
}

/** A whole number typed into a number field, or undefined while it is not one within `range` (half typed, empty). */
export function wholeNumberIn(input: string, range: { min: number; max: number }): number | undefined {
  if (!/^\s*\d+\s*$/.test(input)) return undefined;
  const value = Number.parseInt(input, 10);
  return value >= range.min && value <= range.max ? value : undefined;
}
