import type { ReactElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { Icon, type IconName } from '../base/Icon';
import { Toolbar, type ToolbarProps } from './Toolbar';
import { TabBar } from './TabBar';
import { StatusBar, type StatusBarProps } from './StatusBar';
import type { DocumentTab } from '../documents/documentTab';

// The unit tests run without a DOM. React writes start tags with quoted,
// escaped attribute values, so they can be read back reliably one by one;
// clicks and computed styles are left to the browser flows.
interface Tag {
  name: string;
  attrs: Record<string, string>;
}

function tags(html: string): Tag[] {
  return [...html.matchAll(/<([a-z]+)((?:\s+[a-zA-Z:-]+(?:="[^"]*")?)*)\s*\/?>/g)].map(([, name, rest]) => ({
    name,
    attrs: Object.fromEntries([...rest.matchAll(/([a-zA-Z:-]+)(?:="([^"]*)")?/g)].map(([, k, v]) => [k, unescape(v ?? '')])),
  }));
}

const unescape = (s: string) => s.replace(/&quot;/g, '"').replace(/&#x27;/g, "'").replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');

const render = (element: ReactElement) => renderToStaticMarkup(element);
const byClass = (html: string, cls: string) => tags(html).filter((t) => t.attrs.class?.split(' ').includes(cls));
const byLabel = (html: string, label: string) => tags(html).find((t) => t.attrs['aria-label'] === label);
const text = (html: string) => unescape(html.replace(/<[^>]*>/g, ''));

const noop = () => {};
const toolbarProps: ToolbarProps = {
  filePath: undefined,
  dirty: false,
  viewMode: 'split',
  isDark: true,
  outlineOpen: false,
  aiOpen: false,
  vaultOpen: false,
  sidebarOpen: false,
  focusMode: false,
  onNew: noop,
  onOpen: noop,
  onSave: noop,
  onSaveAs: noop,
  onSetViewMode: noop,
  onExport: noop,
  onTheme: noop,
  onToggleOutline: noop,
  onToggleAI: noop,
  onToggleVault: noop,
  onToggleSidebar: noop,
  onToggleFocus: noop,
  onCommandPalette: noop,
  onSettings: noop,
  onFind: noop,
};

describe('Icon', () => {
  it('draws all thirty names on a 24 × 24 grid', () => {
    const names: IconName[] = [
      'new', 'open', 'save', 'save-as', 'pdf', 'docx', 'html', 'split', 'edit', 'eye', 'sun', 'moon', 'palette',
      'sparkle', 'sidebar-left', 'search', 'command', 'focus', 'chevron-right', 'chevron-down', 'x', 'check', 'circle', 'list',
      'outline', 'plus', 'cog', 'file-text', 'folder', 'clock',
    ];
    for (const name of names) {
      const html = render(<Icon name={name} />);
      const svg = tags(html)[0];
      expect(svg.attrs).toMatchObject({ viewBox: '0 0 24 24', width: '16', height: '16', fill: 'none', stroke: 'currentColor' });
      expect(tags(html).length, name).toBeGreaterThan(2);
    }
  });

  it('an unknown name draws an empty frame of the asked size', () => {
    const html = render(<Icon name="no-such-icon" size={11} />);
    expect(html).toMatch(/^<svg[^>]*><\/svg>$/);
    expect(tags(html)[0].attrs).toMatchObject({ width: '11', height: '11', viewBox: '0 0 24 24' });
  });

  it.each(['toString', 'constructor', '__proto__'])('%s is unknown too', (name) => {
    expect(render(<Icon name={name} />)).toMatch(/^<svg[^>]*><\/svg>$/);
  });
});

describe('Toolbar', () => {
  it.each([
    ['Sidebar', 'Sidebar (Ctrl+B)'],
    ['New', 'New (Ctrl+N)'],
    ['Open', 'Open (Ctrl+O)'],
    ['Save', 'Save (Ctrl+S)'],
    ['Save As', 'Save As (Ctrl+Shift+S)'],
    ['Editor only', 'Editor only'],
    ['Split view', 'Split view'],
    ['Preview only', 'Preview only'],
    ['Find & replace', 'Find & replace (Ctrl+F)'],
    ['Command palette', 'Command palette (Ctrl+P)'],
    ['Focus mode', 'Focus mode (F11)'],
    ['Vault', 'Vault (Ctrl+E)'],
    ['Outline', 'Outline (Ctrl+K)'],
    ['AI tools', 'AI tools (Ctrl+J)'],
    ['Toggle theme', 'Toggle theme'],
    ['Settings', 'Settings (Ctrl+,)'],
    ['Export PDF', 'Export PDF'],
    ['Export HTML', 'Export HTML'],
    ['Export DOCX', 'Export DOCX'],
  ])('%s has the tooltip %s', (label, tooltip) => {
    expect(byLabel(render(<Toolbar {...toolbarProps} />), label)?.attrs.title).toBe(tooltip);
  });

  it('lays out buttons left to right in their groups', () => {
    const html = render(<Toolbar {...toolbarProps} />);
    const labels = tags(html).flatMap((t) => (t.name === 'button' ? [t.attrs['aria-label']] : []));
    expect(labels).toEqual([
      'Sidebar', 'New', 'Open', 'Save', 'Save As', 'Editor only', 'Split view', 'Preview only', 'Find & replace',
      'Command palette', 'Focus mode', 'Vault', 'Outline', 'AI tools', 'Toggle theme', 'Settings', 'Export PDF',
      'Export HTML', 'Export DOCX',
    ]);
    expect(byClass(html, 'toolbar-group').map((t) => t.attrs.class)).toEqual([
      'toolbar-group',
      'toolbar-group view-toggle',
      'toolbar-group export-group',
    ]);
    expect(byClass(html, 'view-toggle-btn')).toHaveLength(3);
  });

  it.each<[Partial<ToolbarProps>, string]>([
    [{ sidebarOpen: true }, 'Sidebar'],
    [{ focusMode: true }, 'Focus mode'],
    [{ vaultOpen: true }, 'Vault'],
    [{ outlineOpen: true }, 'Outline'],
    [{ aiOpen: true }, 'AI tools'],
    [{ viewMode: 'editor' }, 'Editor only'],
    [{ viewMode: 'preview' }, 'Preview only'],
  ])('%o marks only %s active', (flags, label) => {
    const html = render(<Toolbar {...toolbarProps} viewMode="split" {...flags} />);
    const active = byClass(html, 'active').map((t) => t.attrs['aria-label']);
    // The default split view stays marked unless the view mode itself changed.
    const expected = flags.viewMode ? [label] : [label, 'Split view'];
    expect(active.sort()).toEqual(expected.sort());
  });

  it.each([
    [true, 'sun'],
    [false, 'moon'],
  ])('theme button with dark %s shows %s', (isDark, icon) => {
    const html = render(<Toolbar {...toolbarProps} isDark={isDark} />);
    const start = html.indexOf('aria-label="Toggle theme"');
    expect(tags(html.slice(start)).find((t) => t.name === 'svg')?.attrs['data-icon']).toBe(icon);
  });

  it.each([
    [undefined, false, 'Unsaved document', 'untitled.md'],
    ['C:\\notes\\plan.md', false, 'C:\\notes\\plan.md', 'plan.md'],
    ['/home/ana/todo.md', true, '/home/ana/todo.md', 'todo.md'],
  ])('file box for %s (dirty %s)', (filePath, dirty, tooltip, name) => {
    const html = render(<Toolbar {...toolbarProps} filePath={filePath} dirty={dirty} />);
    const box = html.slice(html.indexOf('class="toolbar-file"'), html.indexOf('class="toolbar-spacer"'));
    expect(byClass(html, 'toolbar-file')[0].attrs.title).toBe(tooltip);
    expect(box).toContain(`<span class="file-name">${name}</span>`);
    expect(byClass(box, 'dirty-indicator').map((t) => t.attrs.title)).toEqual(dirty ? ['Unsaved changes'] : []);
    if (dirty) expect(box).toContain('>\u2022</span>');
  });
});

const tab = (id: string, filePath: string | undefined, content: string, savedContent = content): DocumentTab => ({
  id,
  filePath,
  content,
  savedContent,
  lastViewed: 0,
});

describe('TabBar', () => {
  it('draws nothing without tabs', () => {
    expect(render(<TabBar tabs={[]} activeId="" onSwitch={noop} onClose={noop} onNewTab={noop} />)).toBe('');
  });

  it('draws one tab per document in order, marking the active and the dirty ones', () => {
    const tabs = [tab('a', 'C:\\docs\\one.md', 'x'), tab('b', undefined, 'typed', ''), tab('c', '/srv/two.md', 'y')];
    const html = render(<TabBar tabs={tabs} activeId="b" onSwitch={noop} onClose={noop} onNewTab={noop} />);
    const tabTags = byClass(html, 'tab');
    expect(tabTags.map((t) => [t.attrs.class, t.attrs.title])).toEqual([
      ['tab', 'C:\\docs\\one.md'],
      ['tab active', 'Unsaved document'],
      ['tab', '/srv/two.md'],
    ]);
    expect([...html.matchAll(/<span class="tab-name">([^<]*)<\/span>/g)].map((m) => m[1])).toEqual([
      'one.md',
      'untitled.md',
      'two.md',
    ]);
    expect(byClass(html, 'tab-dot')).toHaveLength(1);
    expect(html.indexOf('tab-dot')).toBeGreaterThan(html.indexOf('untitled.md'));
    expect(byClass(html, 'tab-close').map((t) => t.attrs.title)).toEqual(Array(3).fill('Close (Ctrl+W)'));
    expect(byClass(html, 'tab-new')[0].attrs.title).toBe('New tab (Ctrl+T)');
    expect(html.indexOf('tab-new')).toBeGreaterThan(html.lastIndexOf('class="tab'));
  });
});

const statusProps: StatusBarProps = { content: '', cursor: undefined, filePath: undefined, dirty: false, viewMode: 'split' };

describe('StatusBar', () => {
  it.each([
    [undefined, false, 'Untitled', 'Unsaved document'],
    ['D:\\work\\archive\\2024\\projects\\notes\\meeting-minutes-final.md', true, 'D:\\…\\notes\\meeting-minutes-final.md \u2022', 'D:\\work\\archive\\2024\\projects\\notes\\meeting-minutes-final.md'],
  ])('document %s (dirty %s) reads %s', (filePath, dirty, shown, tooltip) => {
    const html = render(<StatusBar {...statusProps} filePath={filePath} dirty={dirty} />);
    const section = html.slice(0, html.indexOf('<div class="statusbar-section statusbar-center"'));
    expect(byClass(section, 'statusbar-path')[0].attrs.title).toBe(tooltip);
    expect(text(section)).toBe(shown);
    expect(byClass(section, 'statusbar-dirty').map((t) => t.attrs.title)).toEqual(dirty ? ['Unsaved changes'] : []);
  });

  it.each([
    ['one', '1 words', '3 chars', '< 1 min'],
    [Array(12_000).fill('w').join(' '), `${(12_000).toLocaleString()} words`, `${(23_999).toLocaleString()} chars`, '1h 0m'],
  ])('counts the text', (content, words, chars, reading) => {
    const html = render(<StatusBar {...statusProps} content={content} />);
    expect(text(html.slice(html.indexOf('statusbar-words')))).toContain(`${words}${chars} ${reading}`);
  });

  it.each([
    [undefined, 'Markdown'],
    [{ line: 12, col: 5 }, 'Ln 12, Col 5Markdown'],
  ])('cursor %o', (cursor, shown) => {
    const html = render(<StatusBar {...statusProps} cursor={cursor} />);
    const right = html.slice(html.indexOf('statusbar-right'));
    expect(text(right.slice(right.indexOf('>') + 1))).toBe(`${shown}UTF-8`);
    // The divider after the cursor stays when there is no cursor to show.
    expect(byClass(right, 'statusbar-divider')).toHaveLength(3);
  });

  it.each([
    ['split', 'split'],
    ['editor', 'edit'],
    ['preview', 'eye'],
  ] as const)('view mode %s shows the %s icon', (viewMode, icon) => {
    const html = render(<StatusBar {...statusProps} viewMode={viewMode} />);
    const view = html.slice(html.indexOf('title="View mode"'));
    expect(tags(view).find((t) => t.name === 'svg')?.attrs['data-icon']).toBe(icon);
  });
});
