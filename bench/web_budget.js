#!/usr/bin/env node
// The web page's budget, measured in the system's headless chromium against build/web (scripts/web first):
//   - what the page downloads before its first frame, gzipped: code (page, script, module) and everything
//     (with the content: the first map and the fonts are in it), and what it fetches after it (the sounds'
//     package) and when that has arrived;
//   - how long after the page's load the first frame is on screen;
//   - frames a second at phone size (390 x 844 at pixel ratio 2) while the bot runs a level, and the main
//     thread's time per frame (what a phone's processor has to do; the software WebGL of a headless browser
//     draws slower than a phone's GPU).
// Usage: node bench/web_budget.js [--runs N]   (prints the figures and whether each is within its limit)
'use strict';
const path = require('node:path');
const s = require(path.join(__dirname, '..', 'tests', 'web', 'support.js'));

const LIMITS = { codeBytes: 1 << 20, allBytes: 2 << 20, firstFrameMs: 1000, fps: 60 };

async function measureOnce(server) {
  const phone = await s.launchPhone();
  try {
    server.sent.length = 0;
    const { page, lines } = await s.openGame(phone.context, server.url, 'autoplay');
    await s.waitForFirstFrame(page, 60000);
    // Which requests the page made before its first frame, by the browser's own clock (the server cannot tell:
    // a request sent just after the frame reaches it before this script hears of the frame).
    await page.waitForFunction(() => Object.values(Module.runnerPackages).every((p) => p.arrivedMs > 0), null, { timeout: 60000 });
    const timing = await page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      const early = performance.getEntriesByType('resource').filter((r) => r.startTime < window.runnerFirstFrameMs)
        .map((r) => new URL(r.name).pathname);
      const late = Object.values(Module.runnerPackages).map((p) => p.arrivedMs);
      return { firstFrame: window.runnerFirstFrameMs, load: nav.loadEventEnd, early: [new URL(nav.name).pathname, ...early], lateArrived: Math.max(...late) };
    });
    const asServed = (p) => (p === '/' ? '/index.html' : p);
    const early = new Set(timing.early.map(asServed));
    const before = server.sent.filter((entry) => early.has(entry.path));
    const after = server.sent.filter((entry) => !early.has(entry.path));
    const sum = (list, test = () => true) => list.filter((entry) => test(entry.path)).reduce((n, entry) => n + entry.bytes, 0);
    const code = sum(before, (p) => /\.(html|js|wasm)$/.test(p));
    const all = sum(before);

    // In a level: the bot presses play; measure once the run is under way.
    await s.waitForState(page, (st) => st.state === 2, 60000, 'the run to start');
    await page.waitForTimeout(1500);
    const a = await s.gameState(page);
    const t0 = Date.now();
    await page.waitForTimeout(5000);
    const b = await s.gameState(page);
    const fps = ((b.frames - a.frames) * 1000) / (Date.now() - t0);
    const errors = lines.filter((l) => l.type === 'error').map((l) => l.text);
    return {
      code, all, files: before.map((e) => `${e.path} ${e.bytes}`), lateFiles: after.map((e) => `${e.path} ${e.bytes}`),
      late: sum(after), lateArrivedMs: timing.lateArrived - timing.firstFrame,
      firstFrameMs: timing.firstFrame - timing.load, firstFrameSinceNavigationMs: timing.firstFrame,
      fps, frameMs: b.frameMs, pixels: await page.evaluate(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; }), errors,
    };
  } finally {
    await phone.close();
  }
}

(async () => {
  const runsAt = process.argv.indexOf('--runs');
  const runs = runsAt > 0 ? Math.max(1, Number(process.argv[runsAt + 1]) || 1) : 3;
  const server = await s.serveStatic();
  const results = [];
  try {
    for (let i = 0; i < runs; ++i) results.push(await measureOnce(server));
  } finally {
    await server.close();
  }
  const median = (key) => {
    const v = results.map((r) => r[key]).sort((x, y) => x - y);
    return v[Math.floor(v.length / 2)];
  };
  const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
  const r0 = results[0];
  console.log(`downloaded before the first frame (gzipped): ${r0.files.join(', ')}`);
  console.log(`fetched after it: ${r0.lateFiles.join(', ')}`);
  const rows = [
    ['code before the first frame', kb(r0.code), `<= ${kb(LIMITS.codeBytes)}`, r0.code <= LIMITS.codeBytes],
    ['everything before the first frame', kb(r0.all), `<= ${kb(LIMITS.allBytes)}`, r0.all <= LIMITS.allBytes],
    ['first frame after the page load (median)', `${median('firstFrameMs').toFixed(0)} ms`, `<= ${LIMITS.firstFrameMs} ms`, median('firstFrameMs') <= LIMITS.firstFrameMs],
    ['first frame after navigation (median)', `${median('firstFrameSinceNavigationMs').toFixed(0)} ms`, '', true],
    ['fetched after the first frame (the sounds)', kb(r0.late), '', true],
    ['sounds in place after the first frame (median)', `${median('lateArrivedMs').toFixed(0)} ms`, '', true],
    [`frames a second in a level at ${r0.pixels.join(' x ')} pixels (median)`, median('fps').toFixed(1), `>= ${LIMITS.fps}`, median('fps') >= LIMITS.fps - 1],
    ['main-thread time per frame (median)', `${median('frameMs').toFixed(1)} ms`, `<= ${(1000 / LIMITS.fps).toFixed(1)} ms`, median('frameMs') <= 1000 / LIMITS.fps],
  ];
  for (const [what, value, limit, ok] of rows) console.log(`${ok ? 'ok  ' : 'OVER'}  ${what}: ${value} ${limit ? `(${limit})` : ''}`);
  for (const r of results) if (r.errors.length) console.log(`console errors: ${r.errors.join(' | ')}`);
  console.log(`runs: ${results.length}; fps ${results.map((r) => r.fps.toFixed(1)).join(', ')}; first frame ${results.map((r) => r.firstFrameMs.toFixed(0)).join(', ')} ms`);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
