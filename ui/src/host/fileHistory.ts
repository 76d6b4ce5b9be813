import { invoke } from './hostClient';

/** One kept version of a file: `time` in milliseconds since the epoch, `size` in bytes. */
export interface FileVersion {
  id: string;
  time: number;
  size: number;
}

/** The kept versions of the file at `path`, newest first. Rejects with the host's error text. */
export function listFileHistory(path: string): Promise<FileVersion[]> {
  return invoke<FileVersion[]>('history_list', { path });
}

/** The text of version `id` of the file at `path`. */
export async function readFileVersion(path: string, id: string): Promise<string> {
  const answer = await invoke<{ content: string }>('history_read', { path, id });
  return answer.content;
}

/** Keeps the unsaved text of the document saved at `path` as one of its versions. */
export async function snapshotFileHistory(path: string, content: string): Promise<boolean> {
  const answer = await invoke<{ kept: boolean }>('history_snapshot', { path, content });
  return answer.kept;
}
