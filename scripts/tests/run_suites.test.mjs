// `make test`'s suite runner: every suite runs even when one before it
// failed, unless it stands on a failed set-up or build; the table at the end
// names each suite with its outcome and time. A stand-in make records the
// targets it was asked for and fails the ones it is told to.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, readFileSync, chmodSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const runner = resolve(import.meta.dirname, '../run-suites.sh');

describe('the suite runner', () => {
  let dir;
  let asked;
  let make;

  before(() => {
    dir = mkdtempSync(join(tmpdir(), 'velloran-run-suites-'));
    asked = join(dir, 'asked');
    make = join(dir, 'make');
    // The target is the last argument; FAIL lists the targets that fail.
    writeFileSync(
      make,
      `#!/bin/sh\nfor t; do :; done\necho "$t" >> "${asked}"\ncase " $FAIL " in *" $t "*) exit 2 ;; esac\n`,
    );
    chmodSync(make, 0o755);
  });

  after(() => rmSync(dir, { recursive: true, force: true }));

  function run(targets, fail) {
    rmSync(asked, { force: true });
    const result = spawnSync('bash', [runner, '--needed', '2', ...targets], {
      env: { ...process.env, MAKE: make, FAIL: fail.join(' ') },
      encoding: 'utf8',
    });
    const table = Object.fromEntries(
      result.stdout
        .split('\n')
        .map((line) => line.match(/^(\S+)\s+(passed|FAILED|skipped)\s+(\d+:\d\d)$/))
        .filter(Boolean)
        .map(([, suite, outcome]) => [suite, outcome]),
    );
    let ran = [];
    try {
      ran = readFileSync(asked, 'utf8').split('\n').filter(Boolean);
    } catch {
      // nothing was run
    }
    return { status: result.status, table, ran, stdout: result.stdout };
  }

  const targets = ['setup', 'build', 'unit', 'flows', 'e2e'];
  const cases = [
    // [what, failing targets, expected outcomes, targets run]
    ['all pass', [], ['passed', 'passed', 'passed', 'passed', 'passed'], targets],
    ['a suite fails: the rest still run', ['unit'], ['passed', 'passed', 'FAILED', 'passed', 'passed'], targets],
    ['two suites fail', ['unit', 'e2e'], ['passed', 'passed', 'FAILED', 'passed', 'FAILED'], targets],
    ['the build fails: the suites on it are skipped', ['build'], ['passed', 'FAILED', 'skipped', 'skipped', 'skipped'], ['setup', 'build']],
  ];
  for (const [what, fail, outcomes, ran] of cases) {
    it(what, () => {
      const result = run(targets, fail);
      assert.deepEqual(result.table, Object.fromEntries(targets.map((t, i) => [t, outcomes[i]])), result.stdout);
      assert.deepEqual(result.ran, ran);
      assert.match(result.stdout, /^total\s+\d+:\d\d$/m);
      if (fail.length === 0) {
        assert.equal(result.status, 0);
        assert.doesNotMatch(result.stdout, /^failed:/m);
      } else {
        assert.notEqual(result.status, 0);
        assert.match(result.stdout, new RegExp(`^failed: ${fail.join(' ')}$`, 'm'));
      }
    });
  }
});
