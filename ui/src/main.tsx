import { StrictMode, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { invoke, onOpenExternal } from './shell/hostClient';

// Interim page until the workspace lands: proves the bridge and the event reach the page.
function App() {
  const [version, setVersion] = useState<string>('');
  const [opened, setOpened] = useState<string[]>([]);
  useEffect(() => {
    invoke<string>('get_app_version').then(setVersion, () => setVersion(''));
    const unlisten = onOpenExternal((path) => setOpened((list) => [...list, path]));
    return () => void unlisten.then((stop) => stop(), () => {});
  }, []);
  return (
    <main>
      <h1>Velloran Pro</h1>
      <p id="version">{version}</p>
      <ul id="opened">{opened.map((p) => <li key={p}>{p}</li>)}</ul>
    </main>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
