import { Document, Packer, PageOrientation } from 'docx';
import { htmlToContent, type HtmlImage } from 'docx/html';

/**
 * What a Word document needs on top of the export stylesheet. A heading is a
 * link to itself on a web page, which in Word would make every heading blue
 * and underlined; and math KaTeX could not read is kept as its TeX source,
 * which reads best in the code font.
 */
const wordRules = `
.folvex-export .header-anchor { color: inherit; text-decoration: none; }
.katex-error { font-family: ui-monospace, SFMono-Regular, Menlo, monospace; }
`;

/**
 * A Word document whose body is real WordprocessingML built from the export
 * HTML (its stylesheet included), so every word processor shows it: headings,
 * lists, tables, code, footnotes, images that are data URLs, and math as
 * Word equations. `images` holds pictures the HTML names by address, such as
 * drawn diagrams. Page size and margins are the library's own, portrait.
 */
export async function docxPackage(
  html: string,
  title: string,
  images: Readonly<Record<string, HtmlImage>> = {},
): Promise<Uint8Array> {
  const children = htmlToContent(html, { stylesheet: wordRules, images, notes: 'footnotes' });
  const document = new Document({
    title,
    sections: [{ properties: { page: { size: { orientation: PageOrientation.PORTRAIT } } }, children: [...children] }],
  });
  return new Uint8Array(await Packer.toArrayBuffer(document));
}
