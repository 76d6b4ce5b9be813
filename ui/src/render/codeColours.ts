import githubDark from 'highlight.js/styles/github-dark.min.css?raw';
import githubLight from 'highlight.js/styles/github.min.css?raw';

/** highlight.js's stylesheet without its banner comment, on one line. */
function rulesOf(css: string): string {
  return css.replace(/\/\*[\s\S]*?\*\//g, '').replace(/\s*\n\s*/g, '');
}

/**
 * The colours of highlighted code: highlight.js's "GitHub Dark" on a dark
 * theme, its "GitHub" on a light one, where the dark palette's pale greys
 * would hardly show on a near-white block.
 */
export const codeColours = { dark: rulesOf(githubDark), light: rulesOf(githubLight) };
