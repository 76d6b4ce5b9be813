import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { Workspace } from './workspace/Workspace';
import { holdPageEarlyKeys } from './workspace/earlyKeys';
import './styles/base.css';

holdPageEarlyKeys();
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Workspace />
  </StrictMode>,
);
