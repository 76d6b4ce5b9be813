// `make run FILE=…` hands the program the file name as one argument, however
// it is spelled, after "--" so that a name starting with a dash is not read as
// an option. A stand-in program records the arguments it got; `-o build`
// keeps make from building the real one.

import { describe, it, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, chmodSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const root = resolve(import.meta.dirname, '../..');

describe('make run', () => {
  const build = mkdtempSync(join(tmpdir(), 'velloran-make-run-'));
  const received = join(build, 'arguments.json');
  mkdirSync(join(build, 'host'));
  writeFileSync(
    join(build, 'host', 'velloran-pro'),
    `#!/usr/bin/env python3\nimport json, sys\njson.dump(sys.argv[1:], open(${JSON.stringify(received)}, "w"))\n`,
  );
  chmodSync(join(build, 'host', 'velloran-pro'), 0o755);
  after(() => rmSync(build, { recursive: true, force: true }));

  const argumentsFor = (...makeArgs) => {
    rmSync(received, { force: true });
    execFileSync('make', ['-s', '-o', 'build', 'run', `BUILD=${build}`, ...makeArgs], { cwd: root, stdio: 'ignore' });
    return JSON.parse(readFileSync(received, 'utf8'));
  };

  it('passes a file name with blanks, quotes or a leading dash as one argument', () => {
    for (const name of ['my notes.md', "Tom's notes.md", 'a "quoted" name.md', 'plain.md', 'semi;colon & ampersand.md', '-x.md']) {
      assert.deepEqual(argumentsFor(`FILE=${name}`), ['--', name], name);
    }
  });

  it('passes nothing without a file', () => {
    assert.deepEqual(argumentsFor(), []);
  });
});
