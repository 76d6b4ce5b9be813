// Which Node.js builds the page. Debian 12's own is 18.20, too old for the
// locked Vite; a stand-in `node` first on PATH plays that machine: it reports
// an old version and refuses to run anything, so any step of the build that
// still reached it would fail.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, chmodSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const root = resolve(import.meta.dirname, '../..');
const projectNodeDir = join(root, '.node', 'node_modules', '.bin');
const slow = { timeout: 10 * 60_000 }; // the first run downloads Node.js from the npm registry

/** A folder whose `node` reports `version` and runs nothing. */
function standIn(version) {
  const dir = mkdtempSync(join(tmpdir(), 'velloran-stand-in-node-'));
  writeFileSync(
    join(dir, 'node'),
    `#!/bin/sh\nif [ "$1" = --version ]; then echo ${version}; exit 0; fi\n` +
      `echo "stand-in node ${version} was asked to run: $*" >&2\nexit 1\n`,
  );
  chmodSync(join(dir, 'node'), 0o755);
  return dir;
}

const run = (dir, command, args) =>
  execFileSync(command, args, {
    cwd: root,
    encoding: 'utf8',
    env: { ...process.env, PATH: `${dir}:${process.env.PATH}` },
    stdio: ['ignore', 'pipe', 'inherit'],
  }).trim();

describe('the Node.js that builds the page', () => {
  const made = [];
  const machineWith = (version) => {
    const dir = standIn(version);
    made.push(dir);
    return dir;
  };
  after(() => made.forEach((dir) => rmSync(dir, { recursive: true, force: true })));

  describe('on a machine with Node.js 18.20', () => {
    let machine;
    before(() => (machine = machineWith('v18.20.4')));

    it('is the project’s own, installed into the checkout', slow, () => {
      assert.equal(run(machine, 'bash', ['scripts/select-node.sh']), projectNodeDir);
    });

    it('runs the build’s tools: npm and Vite start on it, not on the machine’s', slow, () => {
      const withNode = (...args) => run(machine, 'bash', ['scripts/with-node.sh', ...args]);
      assert.match(withNode('node', '-p', 'process.version'), /^v22\./);
      assert.match(withNode('npm', '--prefix', 'ui', 'exec', '--no', '--', 'vite', '--version'), /node-v22\./);
    });
  });

  // Vite asks for ^20.19.0 || >=22.12.0.
  it('is the machine’s own exactly when it is new enough', slow, () => {
    for (const [version, machines] of [
      ['v20.18.1', false],
      ['v20.19.0', true],
      ['v21.7.3', false],
      ['v22.11.0', false],
      ['v22.12.0', true],
      ['v24.3.0', true],
      ['garbage', false],
    ]) {
      const machine = machineWith(version);
      const expected = machines ? machine : projectNodeDir;
      assert.equal(run(machine, 'bash', ['scripts/select-node.sh']), expected, version);
    }
  });
});
