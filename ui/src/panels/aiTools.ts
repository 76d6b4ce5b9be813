/** The kinds of AI service the pane's filter offers, in its order. */
export const aiCategories = ['all', 'chat', 'writing', 'research', 'image'] as const;
export type AiCategory = (typeof aiCategories)[number];

export interface AiService {
  id: string;
  name: string;
  tagline: string;
  category: Exclude<AiCategory, 'all'>;
  freeTier: boolean;
  url: string;
}

/** The services the pane links to, in the order it lists them. */
export const aiServices: readonly AiService[] = [
  { id: 'claude', name: 'Claude', tagline: 'Best for long-form writing & analysis', category: 'chat', freeTier: true, url: 'https://claude.ai' },
  { id: 'chatgpt', name: 'ChatGPT', tagline: 'Most popular AI assistant', category: 'chat', freeTier: true, url: 'https://chatgpt.com' },
  { id: 'gemini', name: 'Gemini', tagline: "Google's multimodal AI", category: 'chat', freeTier: true, url: 'https://gemini.google.com' },
  { id: 'perplexity', name: 'Perplexity', tagline: 'AI-powered research with sources', category: 'research', freeTier: true, url: 'https://www.perplexity.ai' },
  { id: 'jasper', name: 'Jasper', tagline: 'AI copywriter for marketing', category: 'writing', freeTier: false, url: 'https://www.jasper.ai' },
  { id: 'writesonic', name: 'Writesonic', tagline: 'SEO-optimized AI writing', category: 'writing', freeTier: false, url: 'https://writesonic.com' },
  { id: 'copy-ai', name: 'Copy.ai', tagline: 'Sales & marketing copy', category: 'writing', freeTier: false, url: 'https://www.copy.ai' },
  { id: 'grammarly', name: 'Grammarly', tagline: 'AI grammar & style', category: 'writing', freeTier: false, url: 'https://www.grammarly.com' },
  { id: 'midjourney', name: 'Midjourney', tagline: 'AI image generation', category: 'image', freeTier: false, url: 'https://www.midjourney.com' },
  { id: 'dalle', name: 'DALL·E', tagline: 'OpenAI image generation', category: 'image', freeTier: false, url: 'https://openai.com/dall-e-3' },
];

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
