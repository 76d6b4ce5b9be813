/** The formats a document exports to. */
export type ExportKind = 'pdf' | 'html' | 'docx';

/** What the workspace hands an export flow. */
export interface ExportJob {
  source: string;
  title: string;
  theme: 'dark' | 'light';
  suggestedName: string;
  /** The document's file, against whose folder its relative pictures resolve; absent while untitled. */
  documentPath?: string;
}

/** ok with a path; not ok with an error; not ok alone when the user cancelled. */
export interface ExportAnswer {
  ok: boolean;
  path?: string;
  error?: string;
}
