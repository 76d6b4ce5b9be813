import MarkdownIt from 'markdown-it';
import anchor from 'markdown-it-anchor';
import footnote from 'markdown-it-footnote';
import taskLists from 'markdown-it-task-lists';
import { diagramFence } from './diagramFence';
import { highlightCode } from './highlightCode';
import { katexBlock } from './katexBlock';
import { katexInline } from './katexInline';
import { localFiles } from './localFiles';
import { slugRegister } from './slugRegister';
import { taskCheckboxes } from './taskCheckboxes';
import { wikiLinks } from './wikiLinks';

/** Builds the one parser configuration every caller shares; the order of the plug-ins matters. */
export function createMarkdownParser(): MarkdownIt {
  const md = new MarkdownIt('default', {
    html: false,
    linkify: true,
    typographer: true,
    breaks: false,
    highlight: highlightCode,
  });
  md.use(anchor, { permalink: anchor.permalink.headerLink() });
  md.use(slugRegister);
  md.use(footnote);
  md.use(taskLists, { enabled: true });
  md.use(taskCheckboxes);
  md.use(katexInline);
  md.use(katexBlock);
  md.use(diagramFence);
  md.use(localFiles);
  md.use(wikiLinks);
  return md;
}

/** Built once when the module loads; no DOM is touched, so workers and node scripts can import it. */
export const markdownParser: MarkdownIt = createMarkdownParser();
