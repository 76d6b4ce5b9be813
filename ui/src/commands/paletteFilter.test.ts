import { describe, expect, it } from 'vitest';
import { buildCommands, type CommandActions, type CommandLabelState } from './commandList';
import { filterCommands, scoreCommand } from './paletteFilter';

const noop = () => {};
const actions = new Proxy({}, { get: () => noop }) as CommandActions;
const allOff: CommandLabelState = {
  isDark: true,
  focusMode: false,
  typewriter: false,
  outlineOpen: false,
  aiOpen: false,
  vaultOpen: false,
  sidebarOpen: false,
  wysiwyg: false,
  vimKeys: false,
};
const commands = buildCommands(allOff, actions);
const labels = (query: string) => filterCommands(commands, query).map((c) => c.label);

describe('palette filter', () => {
  it.each([
    ['save', ['Save', 'Save as…']],
    ['  SAVE ', ['Save', 'Save as…']],
    [
      'view',
      [
        'Split view',
        'Preview only',
        'Editor only',
        'Switch to light theme',
        'Enter focus mode',
        'Enable typewriter scrolling',
        'Show outline',
        'Show AI panel',
        'Show vault',
        'Show sidebar',
        'Open settings…',
        'Enable WYSIWYG style',
      ],
    ],
    ['shw otl', ['Show outline']],
    ['zzzz', []],
    ['export', ['Export to PDF', 'Export to HTML', 'Export to DOCX']],
  ])('%j lists %j', (query, expected) => {
    expect(labels(query)).toEqual(expected);
  });

  it('lists every command in order for an empty or blank query', () => {
    expect(filterCommands(commands, '   ')).toEqual(commands);
  });

  it.each([
    ['save', 'Save as…', 'File', 100],
    ['as', 'Save as…', 'File', 50],
    ['fil', 'Save', 'File', 20],
    ['sv s', 'Save as…', 'File', 10],
    ['sa sa', 'Save as…', 'File', 0],
  ])('scores %j against %j (%s) as %i', (query, label, group, score) => {
    expect(scoreCommand({ label, group }, query)).toBe(score);
  });

  it('keeps list order among equal scores and shows at most 50 rows', () => {
    const many = Array.from({ length: 60 }, (_, i) => ({ label: `item ${i}`, group: 'G' }));
    const shown = filterCommands(many, 'item');
    expect(shown).toHaveLength(50);
    expect(shown[0].label).toBe('item 0');
    expect(shown[49].label).toBe('item 49');
  });
});
