import type { BundledPackage } from './bundledPackages.ts';

/** The program's own licence, as the LICENSE file at the source tree's root holds it. */
export interface ProgramLicence {
  name: string;
  /** SPDX short name. */
  license: string;
  text: string;
  copyright: string[];
}

const format = 'https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/';

/**
 * A field's text as a continuation of its first line: every line indented
 * by one space, an empty line written as " ." (Debian's control syntax).
 */
export function continuation(text: string): string {
  return text
    .replace(/\r\n?/g, '\n')
    .replace(/^\n+|\s+$/g, '')
    .split('\n')
    .map((line) => {
      const trimmed = line.replace(/\s+$/, '');
      return trimmed === '' ? ' .' : ` ${trimmed}`;
    })
    .join('\n');
}

/** SPDX's "(MPL-2.0 OR Apache-2.0)" in the copyright format's words: "MPL-2.0 or Apache-2.0". */
export function licenceField(expression: string): string {
  return expression
    .replace(/^\((.*)\)$/, '$1')
    .replace(/\s+OR\s+/g, ' or ')
    .replace(/\s+AND\s+/g, ' and ');
}

function field(name: string, lines: string[]): string {
  return `${name}: ${lines[0]}${lines.slice(1).map((line) => `\n ${line}`).join('')}`;
}

// Licences whose full text every Debian system holds in
// /usr/share/common-licenses: Debian wants a copy of one of those to point
// there instead, and tells them by these words. The lesser licences come
// first: their texts quote the general ones.
const commonLicences: { file: string; title: string; marker: RegExp }[] = [
  { file: 'Apache-2.0', title: 'Apache License, Version 2.0', marker: /Apache License\s+Version 2\.0, January 2004/ },
  { file: 'MPL-2.0', title: 'Mozilla Public License, Version 2.0', marker: /Mozilla Public License,? Version 2\.0/ },
  { file: 'LGPL-2.1', title: 'GNU Lesser General Public License, Version 2.1', marker: /GNU LESSER GENERAL PUBLIC LICENSE\s+Version 2\.1, February 1999/ },
  { file: 'LGPL-3', title: 'GNU Lesser General Public License, Version 3', marker: /GNU LESSER GENERAL PUBLIC LICENSE\s+Version 3, 29 June 2007/ },
  { file: 'GPL-2', title: 'GNU General Public License, Version 2', marker: /GNU GENERAL PUBLIC LICENSE\s+Version 2, June 1991/ },
  { file: 'GPL-3', title: 'GNU General Public License, Version 3', marker: /GNU GENERAL PUBLIC LICENSE\s+Version 3, 29 June 2007/ },
];

/** A licence text, or where Debian keeps it when it is one of the common licences. */
export function licenceText(text: string): string {
  const common = commonLicences.find(({ marker }) => marker.test(text));
  if (common === undefined) return text;
  return `On Debian systems the full text of the ${common.title} is in\n/usr/share/common-licenses/${common.file}.`;
}

function licenceTexts(texts: { file: string; text: string }[]): string {
  if (texts.length === 1) return licenceText(texts[0].text);
  return texts.map(({ file, text }) => `${file}:\n\n${licenceText(text)}`).join('\n\n');
}

/** `text` broken at spaces into lines of at most `width` characters (a longer word keeps its own line). */
export function wrap(text: string, width = 76): string[] {
  const lines: string[] = [];
  let line = '';
  for (const word of text.split(/\s+/).filter(Boolean)) {
    if (line !== '' && line.length + 1 + word.length > width) {
      lines.push(line);
      line = word;
    } else {
      line = line === '' ? word : `${line} ${word}`;
    }
  }
  if (line !== '') lines.push(line);
  return lines;
}

function packageComment(pkg: BundledPackage): string {
  let comment = `${pkg.name} ${pkg.version}`;
  if (pkg.assets.length > 0) comment += `, with its files ${pkg.assets.join(', ')}`;
  comment += '.';
  if (pkg.standardText) comment += ` The package ships no licence file; its package.json declares ${pkg.license}, whose standard text is given.`;
  return comment;
}

/**
 * The machine-readable copyright file of the installed program: its own
 * licence, then one paragraph for every package the page bundles.
 */
export function debianCopyright(program: ProgramLicence, packages: BundledPackage[]): string {
  const paragraphs = [
    [
      `Format: ${format}`,
      `Upstream-Name: ${program.name}`,
      field('Comment', [
        'The executable embeds its page, built from ui/ with the npm packages',
        'named below: each paragraph after the next one is one package whose',
        'code or files the page contains, with its licence.',
      ]),
    ].join('\n'),
    [
      'Files: *',
      field('Copyright', program.copyright),
      `License: ${program.license}\n${continuation(program.text)}`,
    ].join('\n'),
    ...[...packages]
      .sort((a, b) => a.folder.localeCompare(b.folder))
      .map((pkg) =>
        [
          `Files: ${pkg.folder}/*`,
          field('Copyright', pkg.copyright),
          `License: ${licenceField(pkg.license)}\n${continuation(licenceTexts(pkg.texts))}`,
          field('Comment', wrap(packageComment(pkg))),
        ].join('\n'),
      ),
  ];
  return paragraphs.join('\n\n') + '\n';
}
