import { aiServiceCategories, aiServices, type AiService } from '../base/aiServices';

/** The pane's filter, in its order: every service, or those of one category. */
export const aiCategories = ['all', ...aiServiceCategories] as const;
export type AiCategory = (typeof aiCategories)[number];

/** The services a category lists, in table order. */
export function servicesIn(category: AiCategory): readonly AiService[] {
  return category === 'all' ? aiServices : aiServices.filter((service) => service.category === category);
}

export interface QuickPrompt {
  id: string;
  label: string;
  /** Inserted at the cursor as it stands. */
  template: string;
}

/** A template from its lines, each ending in a line feed. */
const lines = (...text: string[]) => text.map((line) => line + '\n').join('');

export const quickPrompts: readonly QuickPrompt[] = [
  {
    id: 'summarize',
    label: 'Summarize this document',
    template: lines('', '', '---', '', '**Summary**', '', '[Paste this above into Claude/ChatGPT to get a summary]'),
  },
  {
    id: 'expand',
    label: 'Expand this section',
    template: lines('', '', '[Select a paragraph, then ask Claude: "Expand this with more detail and examples"]'),
  },
  {
    id: 'rewrite',
    label: 'Rewrite for clarity',
    template: lines('', '', '[Ask AI: "Rewrite the following for clarity and conciseness"]'),
  },
  { id: 'outline', label: 'Generate outline from idea', template: lines('', '## Outline', '', '1. ', '2. ', '3. ') },
  { id: 'bullets', label: 'Convert to bullet points', template: lines('', '', '- ', '- ', '- ') },
  { id: 'qa', label: 'Q&A format', template: lines('', '', '**Q:** ', '', '**A:** ') },
];
