import { commandTable, shortcutOf, type CommandActions, type CommandLabelState } from './registry';

export type { CommandActions, CommandLabelState } from './registry';

/** One entry of the command palette. */
export interface Command {
  id: string;
  group: string;
  label: string;
  icon?: string;
  /** Display text only; the palette binds no keys. */
  shortcut?: string;
  run: () => void;
}

const textOf = (text: string | ((s: CommandLabelState) => string), s: CommandLabelState) =>
  typeof text === 'function' ? text(s) : text;

/**
 * The palette's entries, in its order. Labels follow the state they are built
 * from, so the list is rebuilt when that state changes — and only then: the
 * actions are expected to be stable and to read the document at run time.
 */
export function buildCommands(s: CommandLabelState, a: CommandActions): Command[] {
  return commandTable.flatMap((command) => {
    if (!command.palette) return [];
    const { group, label, icon } = command.palette;
    return [
      {
        id: command.id,
        group,
        label: textOf(label, s),
        icon: textOf(icon, s),
        shortcut: shortcutOf(command.id),
        run: () => command.run(a),
      },
    ];
  });
}
