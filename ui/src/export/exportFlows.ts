export type { ExportAnswer, ExportJob } from './exportTypes';
export { exportHtml } from './exportHtml';
export { exportPdf, printDialogPath } from './exportPdf';
export { exportDocx } from './exportDocx';
export { buildExportHtml } from './buildExportHtml';
export { buildStandaloneHtml } from './buildStandaloneHtml';
