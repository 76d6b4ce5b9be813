// The page's layers, top to bottom. A folder may import from the folders
// listed for it and from itself; anything else runs back up, or sideways
// between peers that should not know each other.
const layers = {
  workspace: ['commands', 'documents', 'panels', 'editor', 'render', 'export', 'settings', 'host', 'base'],
  commands: ['documents', 'export', 'editor', 'settings', 'host', 'base'],
  panels: ['editor', 'render', 'settings', 'host', 'base'],
  documents: ['editor', 'settings', 'host', 'base'],
  export: ['render', 'settings', 'host', 'base'],
  editor: ['settings', 'host', 'base'],
  render: ['settings', 'host', 'base'],
  settings: ['host', 'base'],
  host: ['base'],
  base: [],
};

const allowedPattern = (folders) => `^src/(${folders.join('|')})/`;

module.exports = {
  forbidden: [
    {
      name: 'no-cycles',
      severity: 'error',
      from: {},
      to: { circular: true },
    },
    ...Object.entries(layers).map(([layer, below]) => ({
      name: `${layer}-imports-down`,
      comment: `${layer}/ may import only from ${below.length ? below.join(', ') : 'nothing else in the page'}`,
      severity: 'error',
      from: { path: `^src/${layer}/` },
      to: {
        path: '^src/',
        pathNot: [allowedPattern([layer, ...below]), '\\.css$'],
      },
    })),
    {
      name: 'no-unknown-layer',
      comment: 'every page file sits in one of the known layers (or is the entry)',
      severity: 'error',
      from: { path: '^src/', pathNot: [allowedPattern(Object.keys(layers)), '^src/main\\.tsx$', '^src/styles/'] },
      to: {},
    },
  ],
  options: {
    doNotFollow: { path: 'node_modules' },
    exclude: { path: '\\.test\\.tsx?$' },
    tsConfig: { fileName: 'tsconfig.json' },
    tsPreCompilationDeps: true,
  },
};
