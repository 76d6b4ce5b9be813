import { createServer, type Server } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import type { TestProject } from 'vitest/node';

declare module 'vitest' {
  export interface ProvidedContext {
    baseUrl: string;
    appVersion: string;
  }
}

const types: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.ttf': 'font/ttf',
  '.json': 'application/json',
};

/** The host's policy file as a header value: one directive a line, "#" comments. */
export function policyFromLines(source: string): string {
  return source
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '' && !line.startsWith('#'))
    .join('; ');
}

/** The program's version: the project version the top CMakeLists.txt gives the host. */
function projectVersion(cmakeLists: string): string {
  const version = /^project\(\s*\S+\s+VERSION\s+([0-9.]+)/m.exec(cmakeLists)?.[1];
  if (!version) throw new Error('CMakeLists.txt declares no project version');
  return version;
}

/**
 * Serves the built page the way the host does: "/" is index.html, nothing
 * else is invented, and every response carries the host's content-security
 * policy, so the flows see what the program allows.
 */
export default async function setup(project: TestProject) {
  const root = resolve(__dirname, '../../../dist');
  const policy = policyFromLines(
    await readFile(resolve(__dirname, '../../../../host/src/platform/content_security_policy.txt'), 'utf8'),
  );
  const server: Server = createServer(async (req, res) => {
    const url = new URL(req.url ?? '/', 'http://localhost');
    const path = url.pathname === '/' ? '/index.html' : decodeURIComponent(url.pathname);
    const file = normalize(join(root, path));
    if (!file.startsWith(root)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, {
        'content-type': types[extname(file)] ?? 'application/octet-stream',
        'content-security-policy': policy,
      });
      res.end(body);
    } catch {
      res.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
    }
  });
  await new Promise<void>((ready) => server.listen(0, '127.0.0.1', ready));
  const address = server.address();
  if (!address || typeof address === 'string') throw new Error('no port');
  project.provide('baseUrl', `http://127.0.0.1:${address.port}/`);
  project.provide('appVersion', projectVersion(await readFile(resolve(__dirname, '../../../../CMakeLists.txt'), 'utf8')));
  return () => new Promise<void>((done) => server.close(() => done()));
}
