// The page's own rendering and export code, bundled for the benchmarks so the
// floor is timed in the same engine as the program without the page exposing it.
export { renderMarkdown } from '../../ui/src/render/renderMarkdown';
export { buildStandaloneHtml } from '../../ui/src/export/buildStandaloneHtml';
