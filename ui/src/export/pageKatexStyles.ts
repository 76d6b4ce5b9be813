// The page may load nothing from the web, so the KaTeX stylesheet that an
// exported file links from the web never reaches a document the page prints
// from one of its own frames: its math would print unstyled (every formula
// twice, as MathML and as HTML). The page already holds KaTeX's rules and
// fonts; the printed document gets those instead.

/** The preview's own rules for these classes; the export document has its own. */
const pageOwnSelectors = ['.katex-block', '.katex-error'];

const katexLink = /<link rel="stylesheet" href="[^"]*katex[^"]*"\s*\/?>/;

/** `html` with its KaTeX stylesheet link replaced by the page's own KaTeX rules. */
export function withPageKatexStyles(html: string, sheets?: Iterable<CSSStyleSheet>): string {
  // A function, so that "$" in the rules is never read as a replacement pattern.
  return html.replace(katexLink, () => `<style>\n${pageKatexStyles(sheets ?? document.styleSheets)}\n</style>`);
}

/** KaTeX's rules and font faces as the page loaded them, font addresses made absolute. */
export function pageKatexStyles(sheets: Iterable<CSSStyleSheet>): string {
  const found: string[] = [];
  for (const sheet of Array.from(sheets)) {
    let rules: CSSRuleList;
    try {
      rules = sheet.cssRules;
    } catch {
      continue; // a sheet of another origin cannot be read
    }
    for (const rule of Array.from(rules)) {
      if (isFontFace(rule) && rule.style.getPropertyValue('font-family').includes('KaTeX')) {
        found.push(withAbsoluteUrls(rule.cssText, sheet.href ?? document.baseURI));
      } else if (isStyleRule(rule) && isKatexSelector(rule.selectorText)) {
        found.push(rule.cssText);
      }
    }
  }
  return found.join('\n');
}

function isKatexSelector(selector: string): boolean {
  return selector.includes('.katex') && !pageOwnSelectors.some((own) => selector.includes(own));
}

// Checked by type name: rules of a frame's sheets belong to another window,
// whose CSSRule classes are not this window's.
function isFontFace(rule: CSSRule): rule is CSSFontFaceRule {
  return rule.constructor.name === 'CSSFontFaceRule';
}

function isStyleRule(rule: CSSRule): rule is CSSStyleRule {
  return rule.constructor.name === 'CSSStyleRule';
}

// A font address relative to its stylesheet would resolve against the
// printed document instead.
function withAbsoluteUrls(cssText: string, base: string): string {
  return cssText.replace(/url\((["']?)([^"')]+)\1\)/g, (_match, _quote: string, address: string) => {
    try {
      return `url("${new URL(address, base).href}")`;
    } catch {
      return `url("${address}")`;
    }
  });
}
