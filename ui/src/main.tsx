import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { Workspace } from './shell/Workspace';
import './styles/base.css';

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Workspace />
  </StrictMode>,
);
