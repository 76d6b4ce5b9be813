// The generated vaults the benchmarks share (host/bench/vault_generator.hpp
// makes them). VAULT_NOTES picks the large vault's size: 20,000 notes of
// 10 KB on average by default, 100,000 notes of 20 KB (about 2 GB) for the
// large-vault runs; VAULT_AVERAGE_BYTES overrides the average size. A vault is
// generated once and reused until its shape changes.
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { binary } from '../harness.mjs';

export const vaultNotes = Number(process.env.VAULT_NOTES ?? 20000);
export const vaultAverageBytes = Number(process.env.VAULT_AVERAGE_BYTES ?? (vaultNotes >= 100000 ? 20480 : 10240));
/** Whether the vault is the one the benchmarks have always used. */
export const defaultShape = vaultNotes === 20000 && vaultAverageBytes === 10240;

/** Where the vault of `notes` notes lives (host/bench/run.sh names it alike); VAULT overrides the large one. */
export function vaultPath(notes = vaultNotes) {
  const base = process.env.TMPDIR ?? tmpdir();
  if (notes === vaultNotes && process.env.VAULT) return process.env.VAULT;
  return join(base, notes === 20000 && vaultAverageBytes === 10240 ? 'velloran-bench-vault' : `velloran-bench-vault-${notes}`);
}

/** Makes the vault at `root` unless it is there already; `walkOrder` receives the first 2,000 files a search reads. */
export function generateVault(root, notes = vaultNotes, walkOrder = undefined) {
  execFileSync(
    join(dirname(binary), 'bench', 'vault_bench'),
    [`--vault=${root}`, `--notes=${notes}`, `--average-bytes=${vaultAverageBytes}`, ...(walkOrder ? [`--walk-order=${walkOrder}`] : []), '--generate-only'],
    { stdio: 'inherit' },
  );
}
