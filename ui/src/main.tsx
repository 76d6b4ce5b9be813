import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { Workspace } from './shell/Workspace';
import { holdPageEarlyKeys } from './shell/earlyKeys';
import './styles/base.css';

holdPageEarlyKeys();
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Workspace />
  </StrictMode>,
);
