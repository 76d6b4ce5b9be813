import converterUrl from 'html-docx-js/dist/html-docx.js?url';

/** The converter's one operation the DOCX export uses. */
export interface HtmlDocx {
  /** A DOCX package holding the HTML as an alternative-format chunk. */
  asBlob(html: string, options?: { orientation?: 'portrait' | 'landscape' }): Blob;
}

declare global {
  interface Window {
    /** Set by the converter's own script when it runs. */
    htmlDocx?: HtmlDocx;
  }
}

let pending: Promise<HtmlDocx> | undefined;

/**
 * The HTML-to-DOCX converter, fetched on first use. Its published bundle
 * compiles templates that use `with`, which no ES module may contain, so the
 * build ships that file untouched as an asset and it runs here as a classic
 * script that leaves the converter on `window`.
 */
export function loadHtmlDocx(): Promise<HtmlDocx> {
  pending ??= new Promise<HtmlDocx>((resolve, reject) => {
    if (window.htmlDocx) return resolve(window.htmlDocx);
    const script = document.createElement('script');
    script.src = converterUrl;
    script.onload = () => {
      if (window.htmlDocx) resolve(window.htmlDocx);
      else reject(new Error('the DOCX converter did not start'));
    };
    script.onerror = () => reject(new Error('the DOCX converter could not be loaded'));
    document.head.appendChild(script);
  }).catch((failure: unknown) => {
    pending = undefined;
    throw failure;
  });
  return pending;
}
