/** What an AI service is for; the AI pane filters its list by these. */
export const aiServiceCategories = ['chat', 'writing', 'research', 'image'] as const;
export type AiServiceCategory = (typeof aiServiceCategories)[number];

export interface AiService {
  id: string;
  name: string;
  tagline: string;
  category: AiServiceCategory;
  freeTier: boolean;
  /** The service's home page, opened in the browser. */
  url: string;
}

/** Every outside AI service the program links to, in the order the AI pane lists them. */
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

/** The domain a service is known by: its address's host without a leading "www.". */
export function serviceDomain(service: Pick<AiService, 'url'>): string {
  return new URL(service.url).hostname.replace(/^www\./, '');
}
