import { describe, expect, it } from 'vitest';
import { defaultSettings, type Settings } from '../settings/settings';
import { resetRecord, sliderLabel, sliderPosition, sliders, sliderValue, wholeNumberIn, withField } from './settingsForm';

const record = (fields: Partial<Settings> & Record<string, unknown> = {}): Settings => ({ ...defaultSettings, ...fields });

describe('working copy', () => {
  it('replaces one field and keeps every other, unknown keys included, without touching the old record', () => {
    const before = record({ themeName: 'nord', futureOption: { a: 1 } });
    const after = withField(before, 'editorTabSize', 4);
    expect(after).toEqual({ ...before, editorTabSize: 4 });
    expect(after.futureOption).toBe(before.futureOption);
    expect(before.editorTabSize).toBe(2);
  });

  it('resets to exactly the defaults, dropping fields the defaults do not have', () => {
    const reset = resetRecord();
    expect(reset).toEqual(defaultSettings);
    expect(Object.keys(reset)).toEqual(Object.keys(defaultSettings));
    // A fresh record each time: a change to one reset must not leak into the defaults.
    expect(reset).not.toBe(defaultSettings);
    expect(Object.isFrozen(reset)).toBe(false);
  });
});

describe('sliders', () => {
  it.each([
    [sliders.editorFontSize, 16, 'Font size \u2014 16px'],
    [sliders.editorLineHeight, 1.75, 'Line height \u2014 1.75'],
    [sliders.previewFontSize, 17, 'Preview font size \u2014 17px'],
    [sliders.previewMaxWidth, 1100, 'Max content width \u2014 1100px'],
    // A stored value the slider cannot reach is still told truthfully.
    [sliders.previewMaxWidth, 1500, 'Max content width \u2014 1500px'],
    [sliders.editorFontSize, 30, 'Font size \u2014 30px'],
  ])('%o at %d reads %j', (slider, value, label) => {
    expect(sliderLabel(slider, value)).toBe(label);
  });

  it.each([
    [sliders.previewMaxWidth, 1500, 1100],
    [sliders.previewMaxWidth, 200, 600],
    [sliders.previewMaxWidth, 800, 800],
    [sliders.editorLineHeight, 3, 2.2],
    [sliders.editorLineHeight, 1, 1.4],
    [sliders.editorFontSize, 12, 12],
  ])('%o holding %d sits at %d', (slider, value, position) => {
    expect(sliderPosition(slider, value)).toBe(position);
  });

  it.each([
    [sliders.editorFontSize, '18', 18],
    [sliders.previewMaxWidth, '640', 640],
    [sliders.editorLineHeight, '1.85', 1.85],
    [sliders.editorLineHeight, '2', 2],
  ])('%o takes the input %j as %d', (slider, input, value) => {
    expect(sliderValue(slider, input)).toBe(value);
  });

  it('covers the ranges and steps the dialog offers', () => {
    expect(Object.values(sliders).map(({ field, min, max, step }) => [field, min, max, step])).toEqual([
      ['editorFontSize', 12, 24, 1],
      ['editorLineHeight', 1.4, 2.2, 0.05],
      ['previewFontSize', 14, 22, 1],
      ['previewMaxWidth', 600, 1100, 20],
    ]);
  });
});

describe('number fields', () => {
  const range = { min: 0, max: 3650 };
  it.each([
    ['14', 14],
    [' 7 ', 7],
    ['0', 0],
    ['3650', 3650],
    ['', undefined],
    ['-1', undefined],
    ['1.5', undefined],
    ['1e3', undefined],
    ['3651', undefined],
  ])('%j gives %s', (input, value) => {
    expect(wholeNumberIn(input, range)).toBe(value);
  });
});
