import { memo, useState } from 'react';
import { Icon } from '../base/Icon';
import { openExternalLink } from '../host/hostClient';
import { writeClipboard } from '../host/clipboard';
import { aiCategories, quickPrompts, servicesIn, type AiCategory } from './aiTools';
import { estimateTokens, meterFor } from './aiMeter';
import './panes.css';
import './ai.css';

export interface AiPaneProps {
  open: boolean;
  /** The active document's text. */
  source: string;
  /**
   * The active document's text as it is this moment. A long document's last
   * keys can still be on their way to `source` when Copy is clicked.
   */
  readSource: () => string;
  /** Puts a text at the editor's cursor, in place of the selection. */
  onInsert: (text: string) => void;
  /** In px. */
  width: number;
}

/** Takes the document to outside AI services: a size and cost meter, copy, prompt templates and links. */
export const AiPane = memo(function AiPane({ open, source, readSource, onInsert, width }: AiPaneProps) {
  const [category, setCategory] = useState<AiCategory>('all');
  if (!open) return null;
  const copy = () => {
    // A refused clipboard says nothing here; the palette's copy command reports it.
    writeClipboard(readSource()).catch(() => {});
  };
  return (
    <aside className="ai-pane" role="region" aria-label="AI Assist" tabIndex={-1} style={{ width }}>
      <div className="pane-header">
        <Icon name="sparkle" size={14} />
        {' AI Assist'}
      </div>
      <Meter tokens={estimateTokens(source)} />
      <button className="ai-copy-btn" title="Copy markdown for pasting into an AI chat" onClick={copy}>
        <Icon name="check" size={12} />
        {' Copy for LLM'}
      </button>
      <Prompts onInsert={onInsert} />
      <Services category={category} onCategory={setCategory} />
      <p className="ai-note">Some links may contain affiliate codes that support Velloran's development.</p>
    </aside>
  );
});

const Meter = memo(function Meter({ tokens }: { tokens: number }) {
  const figures = meterFor(tokens);
  return (
    <div className="ai-stats">
      <Stat label="Tokens (est.)" value={figures.tokens} />
      <Stat label="≈ Cost (GPT-4o)" value={figures.gpt4o} />
      <Stat label="≈ Cost (Claude Opus)" value={figures.claudeOpus} />
    </div>
  );
});

function Stat({ label, value }: { label: string; value: string }) {
  return (
    <div className="ai-stat">
      <div className="ai-stat-label">{label}</div>
      <div className="ai-stat-value">{value}</div>
    </div>
  );
}

const Prompts = memo(function Prompts({ onInsert }: { onInsert: (text: string) => void }) {
  return (
    <>
      <div className="ai-section-title">Quick Prompts</div>
      <ul className="ai-prompt-list">
        {quickPrompts.map((prompt) => (
          <li key={prompt.id}>
            <button className="ai-prompt-item" onClick={() => onInsert(prompt.template)}>
              <Icon name="plus" size={11} /> {prompt.label}
            </button>
          </li>
        ))}
      </ul>
    </>
  );
});

const Services = memo(function Services({ category, onCategory }: { category: AiCategory; onCategory: (c: AiCategory) => void }) {
  return (
    <>
      <div className="ai-section-title">AI Tools</div>
      <div className="ai-filter">
        {aiCategories.map((c) => (
          <button key={c} className={c === category ? 'ai-filter-btn active' : 'ai-filter-btn'} onClick={() => onCategory(c)}>
            {c}
          </button>
        ))}
      </div>
      <ul className="ai-tools-list">
        {servicesIn(category).map((service) => (
          <li key={service.id}>
            <button className="ai-tool-item" title={`Open ${service.name}`} onClick={() => void openExternalLink(service.url).catch(() => {})}>
              <div className="ai-tool-row">
                <span className="ai-tool-name">{service.name}</span>
                {service.freeTier && <span className="ai-tool-tag">free tier</span>}
              </div>
              <div className="ai-tool-tagline">{service.tagline}</div>
            </button>
          </li>
        ))}
      </ul>
    </>
  );
});
