/** Most rows the palette shows for a query. */
export const maxResults = 50;

interface Searchable {
  label: string;
  group: string;
}

/** How well a command matches a trimmed, lower-cased query; 0 leaves it out. */
export function scoreCommand(command: Searchable, query: string): number {
  const label = command.label.toLowerCase();
  if (label.startsWith(query)) return 100;
  if (label.includes(query)) return 50;
  if (command.group.toLowerCase().includes(query)) return 20;
  return inOrder(label, query) ? 10 : 0;
}

/** Whether every character of the query occurs in the text, in order. */
function inOrder(text: string, query: string): boolean {
  let from = 0;
  for (const ch of query) {
    const at = text.indexOf(ch, from);
    if (at < 0) return false;
    from = at + ch.length;
  }
  return true;
}

/** The rows to show: all in list order for an empty query, else best first with ties in list order. */
export function filterCommands<T extends Searchable>(commands: readonly T[], rawQuery: string): T[] {
  const query = rawQuery.trim().toLowerCase();
  if (query === '') return commands.slice(0, maxResults);
  return commands
    .map((command, index) => ({ command, index, score: scoreCommand(command, query) }))
    .filter((row) => row.score > 0)
    .sort((a, b) => b.score - a.score || a.index - b.index)
    .slice(0, maxResults)
    .map((row) => row.command);
}
