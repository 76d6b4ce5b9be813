import { describe, expect, it } from 'vitest';
import { isExternalLink } from '../host/hostClient';
import { aiServices } from '../base/aiServices';
import { quickPrompts, servicesIn, type AiCategory } from './aiTools';
import { estimateTokens, meterFor } from './aiMeter';

describe('the token and cost meter', () => {
  it.each([
    ['', 0],
    ['abcd', 1],
    ['abcde', 2],
    // Counted in UTF-16 units: the emoji is two.
    ['\u{1F4A1}ab', 1],
  ])('%j counts %i tokens', (text, tokens) => {
    expect(estimateTokens(text)).toBe(tokens);
  });

  it.each([
    [0, { tokens: '0', gpt4o: '$0.0000', claudeOpus: '$0.0000' }],
    [1_000, { tokens: '1,000', gpt4o: '$0.0025', claudeOpus: '$0.0150' }],
    [12_345, { tokens: '12,345', gpt4o: '$0.0309', claudeOpus: '$0.1852' }],
    [2_000_000, { tokens: '2,000,000', gpt4o: '$5.0000', claudeOpus: '$30.0000' }],
  ])('%i tokens show as %j in an English locale', (tokens, shown) => {
    expect(meterFor(tokens, 'en-US')).toEqual(shown);
  });

  it("groups digits as the page's locale does", () => {
    expect(meterFor(12_345, 'de-DE').tokens).toBe('12.345');
  });
});

describe('the service list', () => {
  const names = (category: AiCategory) => servicesIn(category).map((s) => s.name);

  it.each<[AiCategory, string[]]>([
    ['all', ['Claude', 'ChatGPT', 'Gemini', 'Perplexity', 'Jasper', 'Writesonic', 'Copy.ai', 'Grammarly', 'Midjourney', 'DALL·E']],
    ['chat', ['Claude', 'ChatGPT', 'Gemini']],
    ['writing', ['Jasper', 'Writesonic', 'Copy.ai', 'Grammarly']],
    ['research', ['Perplexity']],
    ['image', ['Midjourney', 'DALL·E']],
  ])('%s lists %j', (category, expected) => {
    expect(names(category)).toEqual(expected);
  });

  it('tags the four services with a free tier and links every one over https', () => {
    expect(aiServices.filter((s) => s.freeTier).map((s) => s.id)).toEqual(['claude', 'chatgpt', 'gemini', 'perplexity']);
    for (const service of aiServices) {
      expect(service.url).toMatch(/^https:\/\/[a-z.]+(\/[a-z0-9-]+)?$/);
      expect(isExternalLink(service.url)).toBe(true);
    }
    expect(new URL(aiServices.find((s) => s.id === 'dalle')!.url).pathname).toBe('/dall-e-3');
  });
});

describe('the quick prompts', () => {
  it.each([
    ['summarize', '\n\n---\n\n**Summary**\n\n[Paste this above into Claude/ChatGPT to get a summary]\n'],
    ['expand', '\n\n[Select a paragraph, then ask Claude: "Expand this with more detail and examples"]\n'],
    ['rewrite', '\n\n[Ask AI: "Rewrite the following for clarity and conciseness"]\n'],
    ['outline', '\n## Outline\n\n1. \n2. \n3. \n'],
    ['bullets', '\n\n- \n- \n- \n'],
    ['qa', '\n\n**Q:** \n\n**A:** \n'],
  ])('%s inserts its template byte for byte', (id, template) => {
    expect(quickPrompts.find((p) => p.id === id)?.template).toBe(template);
  });
});
