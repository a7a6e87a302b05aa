// Shared by the browser tests and the budget script: a static server for build/web, the system's chromium
// driven headless, and the page's probes.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const { chromium } = require('playwright-core');

const ROOT = path.resolve(__dirname, '..', '..');
const PAGE_DIR = process.env.RUNNER_WEB_DIR || path.join(ROOT, 'build', 'web');
const PHONE = { width: 390, height: 844, deviceScaleFactor: 2 }; // a common phone held upright

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
};

// Serves the page's folder on a free loopback port; gzips what the browser accepts it for, as a real server
// would, and counts the bytes it sends.
async function serveStatic(dir = PAGE_DIR) {
  const sent = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const name = url.pathname === '/' ? '/index.html' : decodeURIComponent(url.pathname);
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('not found');
      return;
    }
    let body = fs.readFileSync(file);
    const headers = { 'content-type': TYPES[path.extname(file)] || 'application/octet-stream', 'cache-control': 'no-store' };
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      body = zlib.gzipSync(body, { level: 9 });
      headers['content-encoding'] = 'gzip';
    }
    headers['content-length'] = body.length;
    sent.push({ path: name, bytes: body.length, at: Date.now() });
    res.writeHead(200, headers);
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, sent, close: () => new Promise((resolve) => server.close(resolve)) };
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (_) { /* next */ }
  }
  throw new Error('chromium is not installed (scripts/install-deps --web)');
}

// The system's chromium, headless, as a phone held upright (touch, its pixel ratio), with its own profile folder:
// a fresh one unless `profile` names one to keep (a browser started again on it finds the page's storage).
// WebGL draws through the software rasteriser.
async function launchPhone({ profile, viewport = PHONE } = {}) {
  const fresh = !profile;
  const folder = profile || fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'runner-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(folder, {
    executablePath: chromiumPath(), args, headless: true,
    viewport: { width: viewport.width, height: viewport.height },
    deviceScaleFactor: viewport.deviceScaleFactor, isMobile: true, hasTouch: true,
  });
  return {
    context,
    profile: folder,
    close: async () => {
      await context.close();
      if (fresh) fs.rmSync(folder, { recursive: true, force: true });
    },
  };
}

// A page of the game, its console lines and page errors collected.
async function openGame(context, url, query = '') {
  const page = await context.newPage();
  const lines = [];
  page.on('console', (msg) => lines.push({ type: msg.type(), text: msg.text() }));
  page.on('pageerror', (error) => lines.push({ type: 'error', text: String(error) }));
  await page.goto(url + (query ? `?${query}` : ''));
  return { page, lines };
}

async function waitForFirstFrame(page, timeout = 30000) {
  await page.waitForFunction(() => typeof window.runnerFirstFrameMs === 'number', null, { timeout });
}

async function gameState(page) {
  return page.evaluate(() => Module.runnerState());
}

// Waits until `test` accepts the game's state; answers that state.
async function waitForState(page, test, timeout, what) {
  const end = Date.now() + timeout;
  let state;
  for (;;) {
    state = await gameState(page);
    if (test(state)) return state;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; the game is at ${JSON.stringify(state)}`);
    await page.waitForTimeout(100);
  }
}

// The pixels of a PNG (8-bit RGB or RGBA, as the browser's screenshots are): { width, height, channels, pixels }.
function decodePng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9];
      if (depth !== 8 || (colour !== 2 && colour !== 6)) throw new Error(`PNG kind ${depth}/${colour} not read here`);
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = value & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

module.exports = { decodePng, ROOT, PAGE_DIR, PHONE, serveStatic, launchPhone, openGame, waitForFirstFrame, gameState, waitForState };
