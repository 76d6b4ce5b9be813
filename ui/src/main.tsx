import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { Workspace } from './workspace/Workspace';
import { holdPageEarlyKeys } from './workspace/earlyKeys';
import { listenForDocuments } from './documents/startupDocuments';
import './styles/base.css';

holdPageEarlyKeys();
// A document named on the command line is asked for and read while the workspace renders.
listenForDocuments();
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Workspace />
  </StrictMode>,
);
