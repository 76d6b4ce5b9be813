import { useRef, useState, type ReactNode } from 'react';
import { Icon } from '../base/Icon';
import { Modal } from '../base/Modal';
import { densityChoices } from '../settings/density';
import { colorsOf } from '../settings/themeColors';
import {
  editorFontChoices,
  historyDaysRange,
  historyMegabytesRange,
  previewFontChoices,
  themes,
  type Settings,
} from '../settings/settings';
import {
  resetRecord,
  settingsSections,
  sliderLabel,
  sliderPosition,
  sliders,
  sliderValue,
  wholeNumberIn,
  withField,
  type SettingsSection,
  type Slider,
} from './settingsForm';
import './settingsDialog.css';

export interface SettingsDialogProps {
  open: boolean;
  /** The record in force. */
  settings: Settings;
  onClose: () => void;
  /** Change settings: the whole new record, applied and saved at once. */
  onChange: (record: Settings) => void;
}

/**
 * The one place where the user edits the settings. Every change goes out at
 * once as a whole record; there is nothing to apply or undo on closing.
 */
export function SettingsDialog({ open, settings, onClose, onChange }: SettingsDialogProps) {
  // Kept while closed, so the dialog reopens where the user left it.
  const [section, setSection] = useState<SettingsSection>('appearance');
  if (!open) return null;
  return (
    <SettingsPanel settings={settings} section={section} onSection={setSection} onClose={onClose} onChange={onChange} />
  );
}

interface SettingsPanelProps extends Omit<SettingsDialogProps, 'open'> {
  section: SettingsSection;
  onSection: (section: SettingsSection) => void;
}

type Change = <K extends keyof Settings>(field: K, value: Settings[K]) => void;

// Mounted afresh at each opening, so the working copy starts from the record in force.
function SettingsPanel({ settings, section, onSection, onClose, onChange }: SettingsPanelProps) {
  const [working, setWorking] = useState(settings);
  const [input, setInput] = useState(settings);
  // Several changes may come before the next render (a fast slider drag):
  // each builds on the one before, not on what was last drawn.
  const latest = useRef(working);
  if (input !== settings) {
    setInput(settings);
    setWorking(settings);
    latest.current = settings;
  }

  const put = (record: Settings) => {
    latest.current = record;
    setWorking(record);
    onChange(record);
  };
  const change: Change = (field, value) => put(withField(latest.current, field, value));

  return (
    <Modal label="Settings" className="modal-wide settings-modal" onClose={onClose} onEscape={onClose}>
      <div className="settings-header">
        <h2>
          <Icon name="cog" size={18} />
          {' Settings'}
        </h2>
        <button className="settings-close" title="Close (Esc)" aria-label="Close" onClick={onClose}>
          <Icon name="x" size={16} />
        </button>
      </div>
      <div className="settings-body">
        <nav className="settings-tabs" aria-label="Sections">
          {settingsSections.map(({ id, label, icon }) => (
            <button
              key={id}
              className={id === section ? 'active' : undefined}
              aria-current={id === section ? 'page' : undefined}
              onClick={() => onSection(id)}
            >
              <Icon name={icon} />
              {` ${label}`}
            </button>
          ))}
        </nav>
        <section className="settings-content" aria-label={settingsSections.find((s) => s.id === section)?.label}>
          {section === 'appearance' && <AppearanceSection working={working} change={change} />}
          {section === 'editor' && <EditorSection working={working} change={change} />}
          {section === 'preview' && <PreviewSection working={working} change={change} />}
          {section === 'startup' && <StartupSection working={working} change={change} />}
        </section>
      </div>
      <div className="settings-footer">
        <button onClick={() => put(resetRecord())}>Reset to defaults</button>
        <button className="primary" onClick={onClose}>
          Done
        </button>
      </div>
    </Modal>
  );
}

interface SectionProps {
  working: Settings;
  change: Change;
}

function AppearanceSection({ working, change }: SectionProps) {
  return (
    <>
      <Field label="Theme" hint="Choose a color palette for the whole app.">
        <div className="theme-grid">
          {themes.map((theme) => {
            const colors = colorsOf(theme.name);
            return (
              <button
                key={theme.name}
                className={theme.name === working.themeName ? 'theme-swatch active' : 'theme-swatch'}
                aria-label={theme.label}
                aria-pressed={theme.name === working.themeName}
                onClick={() => change('themeName', theme.name)}
              >
                <div
                  className="swatch-preview"
                  style={{ background: colors['--bg'], borderColor: colors['--border'] }}
                >
                  <span className="swatch-fg" style={{ color: colors['--fg'] }}>
                    Aa
                  </span>
                  <span className="swatch-accent" style={{ background: colors['--accent'] }} />
                </div>
                <span className="swatch-label">{theme.label}</span>
              </button>
            );
          })}
        </div>
      </Field>
      <Field label="UI density" hint="How much padding and how big the icons are.">
        <div className="radio-cards">
          {densityChoices.map((choice) => (
            <button
              key={choice.value}
              className={choice.value === working.density ? 'radio-card active' : 'radio-card'}
              aria-pressed={choice.value === working.density}
              onClick={() => change('density', choice.value)}
            >
              <span className="radio-label">{choice.label}</span>
              <span className="radio-desc">{choice.description}</span>
            </button>
          ))}
        </div>
      </Field>
    </>
  );
}

function EditorSection({ working, change }: SectionProps) {
  return (
    <>
      <FontField label="Editor font" field="editorFontFamily" choices={editorFontChoices} working={working} change={change} />
      <SliderField slider={sliders.editorFontSize} working={working} change={change} />
      <SliderField slider={sliders.editorLineHeight} working={working} change={change} />
      <Field label="Tab size">
        <Pills
          label="Tab size"
          choices={[2, 4, 8]}
          value={working.editorTabSize}
          onPick={(size) => change('editorTabSize', size)}
        />
      </Field>
      <Switch label="Show line numbers" on={working.showLineNumbers} onFlip={(on) => change('showLineNumbers', on)} />
      <Switch label="Word wrap" on={working.wordWrap} onFlip={(on) => change('wordWrap', on)} />
      <Switch
        label="Spell check"
        hint="Underline misspellings in editor (browser dictionary)"
        on={working.spellCheck}
        onFlip={(on) => change('spellCheck', on)}
      />
      <Switch
        label="WYSIWYG-style preview (experimental)"
        hint="Markdown syntax marks (#, **, _, etc.) hide on lines without the cursor"
        on={working.wysiwyg}
        onFlip={(on) => change('wysiwyg', on)}
      />
      <Switch label="Vim keys" on={working.vimKeys} onFlip={(on) => change('vimKeys', on)} />
      <Field label="Image folder" hint="Where pasted and dropped images are saved, relative to the document">
        <input
          type="text"
          aria-label="Image folder"
          spellCheck={false}
          value={working.imageFolder}
          onChange={(event) => change('imageFolder', event.target.value)}
        />
      </Field>
      <NumberField
        label="Keep file history (days)"
        hint="Each save keeps the version it replaces. 0 keeps none."
        range={historyDaysRange}
        value={working.historyDays}
        onPick={(days) => change('historyDays', days)}
      />
      <NumberField
        label="File history size limit (MB)"
        hint="The oldest versions go first once the history reaches this size."
        range={historyMegabytesRange}
        value={working.historyMegabytes}
        onPick={(megabytes) => change('historyMegabytes', megabytes)}
      />
    </>
  );
}

function PreviewSection({ working, change }: SectionProps) {
  return (
    <>
      <FontField label="Preview font" field="previewFontFamily" choices={previewFontChoices} working={working} change={change} />
      <SliderField slider={sliders.previewFontSize} working={working} change={change} />
      <SliderField
        slider={sliders.previewMaxWidth}
        hint={'Long lines hurt readability. 700\u2013800px is the sweet spot.'}
        working={working}
        change={change}
      />
    </>
  );
}

function StartupSection({ working, change }: SectionProps) {
  return (
    <>
      <Field label="Startup view">
        <Pills
          label="Startup view"
          choices={['split', 'editor', 'preview'] as const}
          value={working.startupView}
          onPick={(view) => change('startupView', view)}
        />
      </Field>
      <Switch
        label="Show outline panel on startup"
        on={working.outlineOpenByDefault}
        onFlip={(on) => change('outlineOpenByDefault', on)}
      />
      <Switch label="Show AI panel on startup" on={working.aiOpenByDefault} onFlip={(on) => change('aiOpenByDefault', on)} />
      <Switch
        label="Show vault panel on startup"
        on={working.vaultOpenByDefault}
        onFlip={(on) => change('vaultOpenByDefault', on)}
      />
      <Switch label="Reopen last session" on={working.restoreSession} onFlip={(on) => change('restoreSession', on)} />
    </>
  );
}

function Field({ label, hint, children }: { label: string; hint?: string; children: ReactNode }) {
  return (
    <div className="settings-field">
      <div className="settings-label">{label}</div>
      {hint && <div className="settings-hint">{hint}</div>}
      <div className="settings-control">{children}</div>
    </div>
  );
}

function FontField({
  label,
  field,
  choices,
  working,
  change,
}: SectionProps & {
  label: string;
  field: 'editorFontFamily' | 'previewFontFamily';
  choices: readonly { value: string; label: string }[];
}) {
  return (
    <Field label={label}>
      <select aria-label={label} value={working[field]} onChange={(event) => change(field, event.target.value)}>
        {choices.map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.label}
          </option>
        ))}
      </select>
    </Field>
  );
}

function SliderField({ slider, hint, working, change }: SectionProps & { slider: Slider; hint?: string }) {
  const value = working[slider.field];
  const label = sliderLabel(slider, value);
  return (
    <Field label={label} hint={hint}>
      <input
        type="range"
        aria-label={slider.label}
        min={slider.min}
        max={slider.max}
        step={slider.step}
        value={sliderPosition(slider, value)}
        onChange={(event) => change(slider.field, sliderValue(slider, event.target.value))}
      />
    </Field>
  );
}

// Keeps what is being typed, and sends on only whole numbers in range: an
// emptied field on its way to a new number must not store 0 or a default.
function NumberField({
  label,
  hint,
  range,
  value,
  onPick,
}: {
  label: string;
  hint?: string;
  range: { min: number; max: number };
  value: number;
  onPick: (value: number) => void;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <Field label={label} hint={hint}>
      <input
        type="number"
        className="settings-number"
        aria-label={label}
        min={range.min}
        max={range.max}
        step={1}
        value={draft ?? String(value)}
        aria-invalid={draft !== null && wholeNumberIn(draft, range) === undefined}
        onChange={(event) => {
          const typed = event.target.value;
          setDraft(typed);
          const picked = wholeNumberIn(typed, range);
          if (picked !== undefined && picked !== value) onPick(picked);
        }}
        onBlur={() => setDraft(null)}
      />
    </Field>
  );
}

function Pills<T extends string | number>({
  label,
  choices,
  value,
  onPick,
}: {
  label: string;
  choices: readonly T[];
  value: T;
  onPick: (choice: T) => void;
}) {
  return (
    <div className="radio-row small" role="group" aria-label={label}>
      {choices.map((choice) => (
        <button
          key={choice}
          className={choice === value ? 'radio-pill active' : 'radio-pill'}
          aria-pressed={choice === value}
          onClick={() => onPick(choice)}
        >
          {choice}
        </button>
      ))}
    </div>
  );
}

function Switch({ label, hint, on, onFlip }: { label: string; hint?: string; on: boolean; onFlip: (on: boolean) => void }) {
  return (
    <div className="settings-field settings-toggle">
      <div>
        <div className="settings-label">{label}</div>
        {hint && <div className="settings-hint">{hint}</div>}
      </div>
      <button className={on ? 'switch on' : 'switch'} aria-pressed={on} aria-label={label} onClick={() => onFlip(!on)}>
        <span className="switch-knob" />
      </button>
    </div>
  );
}
