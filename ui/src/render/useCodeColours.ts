import { useLayoutEffect } from 'react';
import { codeColours } from './codeColours';

let sheet: HTMLStyleElement | undefined;

/** Keeps the page's code colours those of the theme (one style element for the page). */
export function useCodeColours(dark: boolean): void {
  useLayoutEffect(() => {
    if (!sheet) {
      sheet = document.createElement('style');
      sheet.dataset.codeColours = '';
      document.head.appendChild(sheet);
    }
    sheet.textContent = dark ? codeColours.dark : codeColours.light;
  }, [dark]);
}
