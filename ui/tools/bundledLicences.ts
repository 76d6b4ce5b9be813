import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, isAbsolute, resolve, sep } from 'node:path';
import type { Plugin } from 'vite';
import {
  copyrightLines,
  describePackage,
  findPackageFolder,
  ownLicenceText,
  packageFolderOf,
  virtualModulePackage,
} from './bundledPackages.ts';
import { debianCopyright } from './debianCopyright.ts';

export interface BundledLicencesOptions {
  /** The program's name, for the copyright file. */
  programName: string;
  /** The program's own licence file, and its SPDX short name. */
  programLicence: { file: string; license: string };
  /** The folder the copyright file's paths are relative to (the source tree's root). */
  sourceRoot: string;
  /** Where the copyright file is written. */
  output: string;
}

/**
 * Writes the installed program's copyright file from what the page's build
 * really bundles: every module of every chunk (the preview's worker
 * included) and every asset, such as KaTeX's fonts, traced to its npm
 * package. `main` goes into the page's plug-ins, `worker` into the worker's;
 * the file is written when the page's build closes, after its workers.
 * A bundled file that belongs neither to the page's own sources nor to a
 * package fails the build, so nothing enters the executable unaccounted.
 */
export function bundledLicences(options: BundledLicencesOptions): { main: Plugin; worker: () => Plugin } {
  // Package folder -> the asset files it contributed.
  const packages = new Map<string, string[]>();
  let root = process.cwd();

  const take = (file: string, asset: boolean) => {
    const folder = packageFolderOf(file);
    if (folder === undefined) {
      if (!file.startsWith(root + sep)) throw new Error(`bundled file ${file} belongs to no npm package`);
      return; // the page's own source
    }
    const assets = packages.get(folder) ?? [];
    if (asset) assets.push(file.slice(file.lastIndexOf(sep) + 1));
    packages.set(folder, assets);
  };

  const collect = (): Plugin => ({
    name: 'velloran-bundled-licences',
    apply: 'build',
    configResolved(config) {
      root = config.root;
    },
    generateBundle(_output, bundle) {
      for (const item of Object.values(bundle)) {
        if (item.type === 'chunk') {
          for (const id of Object.keys(item.modules)) {
            const virtual = virtualModulePackage(id);
            if (virtual !== undefined) {
              const folder = findPackageFolder(virtual, root);
              if (folder === undefined) throw new Error(`bundler module ${JSON.stringify(id)} belongs to no npm package`);
              packages.set(folder, packages.get(folder) ?? []);
              continue;
            }
            take(id.split('?')[0], false);
          }
        } else {
          for (const name of item.originalFileNames) take(isAbsolute(name) ? name : resolve(root, name), true);
        }
      }
    },
  });

  const main = collect();
  main.closeBundle = () => {
    const licence = ownLicenceText(readFileSync(options.programLicence.file, 'utf8'));
    const described = [...packages].map(([folder, assets]) => describePackage(folder, options.sourceRoot, assets));
    const text = debianCopyright(
      { name: options.programName, license: options.programLicence.license, text: licence, copyright: copyrightLines(licence) },
      described,
    );
    mkdirSync(dirname(options.output), { recursive: true });
    writeFileSync(options.output, text);
  };
  return { main, worker: collect };
}
