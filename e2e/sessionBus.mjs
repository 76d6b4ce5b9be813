// A private session bus for the checks that need one (one window for every
// file, input methods), as a desktop session gives every program.

import { spawn } from 'node:child_process';

/** A session bus of its own, as a desktop session gives every program; its address. */
export function startBus() {
  // In a process group of its own, so the services it starts go with it.
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
    detached: true,
  });
  const address = new Promise((done, fail) => {
    let text = '';
    daemon.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done(text.split('\n')[0].trim());
    });
    daemon.on('exit', () => fail(new Error('dbus-daemon ended')));
  });
  return {
    address,
    stop: () => {
      try {
        process.kill(-daemon.pid);
      } catch {
        // already gone
      }
    },
  };
}
