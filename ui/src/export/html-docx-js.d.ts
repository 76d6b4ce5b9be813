// The package ships no types; this is the one call the DOCX export makes.
declare module 'html-docx-js/dist/html-docx' {
  interface DocumentOptions {
    orientation?: 'portrait' | 'landscape';
    margins?: Partial<Record<'top' | 'right' | 'bottom' | 'left' | 'header' | 'footer' | 'gutter', number>>;
  }
  const htmlDocx: {
    /** A DOCX package holding the HTML as an alternative-format chunk. */
    asBlob(html: string, options?: DocumentOptions): Blob;
  };
  export default htmlDocx;
}
