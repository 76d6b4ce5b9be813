/** US dollars per million input tokens. */
const dollarsPerMillion = { gpt4o: 2.5, claudeOpus: 15 } as const;

/** A rough token count: one token per four UTF-16 units, rounded up. */
export function estimateTokens(text: string): number {
  return Math.ceil(text.length / 4);
}

export interface TokenMeter {
  tokens: string;
  gpt4o: string;
  claudeOpus: string;
}

const dollars = (amount: number) => `$${amount.toFixed(4)}`;

/** The meter's three figures: tokens grouped as the page's locale groups digits, costs to four decimals. */
export function meterFor(tokens: number, locale?: string): TokenMeter {
  return {
    tokens: tokens.toLocaleString(locale),
    gpt4o: dollars((tokens / 1_000_000) * dollarsPerMillion.gpt4o),
    claudeOpus: dollars((tokens / 1_000_000) * dollarsPerMillion.claudeOpus),
  };
}
