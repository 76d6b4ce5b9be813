import { setDefaultApp } from './hostClient';
import { errorText } from './transport';

export const defaultAppSetMessage = 'Velloran Pro now opens ".md" files';
export const defaultAppFailedPrefix = 'Could not set the default app: ';

/** Makes the program the default app for Markdown and tells the user how that went. */
export async function makeDefaultApp(show: (text: string) => void): Promise<void> {
  try {
    await setDefaultApp();
    show(defaultAppSetMessage);
  } catch (e) {
    show(defaultAppFailedPrefix + errorText(e));
  }
}
