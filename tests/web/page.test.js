// The web build in a real browser: the system's chromium, headless, phone-sized, against build/web (scripts/web).
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const { test, before, after } = require('node:test');
const s = require('./support.js');

// Software WebGL draws slowly: the tests use a phone at pixel ratio 1, which changes no behaviour under test
// (positions are scaled the same way at every ratio).
const TEST_PHONE = { width: 390, height: 844, deviceScaleFactor: 1 };
const PLAYING = 2;

let server;
before(async () => {
  assert.ok(fs.existsSync(`${s.PAGE_DIR}/runner.wasm`), `no web build in ${s.PAGE_DIR} (run scripts/web)`);
  server = await s.serveStatic();
});
after(async () => server && server.close());

function errorsOf(lines) {
  return lines.filter((line) => line.type === 'error').map((line) => line.text);
}

async function withPhone(body, options = {}) {
  const phone = await s.launchPhone({ viewport: TEST_PHONE, ...options });
  try {
    return await body(phone);
  } finally {
    await phone.close();
  }
}

// A dispatcher of raw touch points (CDP), for drags with one finger or more.
async function touchScreen(page) {
  const cdp = await page.context().newCDPSession(page);
  return async (type, points) => {
    await cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: points.map(([x, y, id]) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
    });
  };
}

test('the page loads and draws the level with no console error', async () => {
  await withPhone(async ({ context }) => {
    const { page, lines } = await s.openGame(context, server.url);
    await s.waitForFirstFrame(page);
    await page.waitForTimeout(1500);
    const state = await s.gameState(page);
    assert.ok(state.frames > 5, `the game runs frames (${state.frames})`);
    assert.deepEqual(errorsOf(lines), []);

    // The canvas fills the phone's screen at its pixel ratio.
    const size = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height, c.clientWidth, c.clientHeight];
    });
    assert.deepEqual(size, [TEST_PHONE.width, TEST_PHONE.height, TEST_PHONE.width, TEST_PHONE.height]);
    // Turned sideways and back: the drawing size follows the page within a few frames.
    const canvasSize = () => page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    await page.setViewportSize({ width: TEST_PHONE.height, height: TEST_PHONE.width });
    await page.waitForFunction((h) => document.getElementById('canvas').height === h, TEST_PHONE.width, { timeout: 5000 });
    assert.deepEqual(await canvasSize(), [Math.round((TEST_PHONE.width * 9) / 16), TEST_PHONE.width], 'a portrait column');
    await page.setViewportSize({ width: TEST_PHONE.width, height: TEST_PHONE.height });
    await page.waitForFunction((h) => document.getElementById('canvas').height === h, TEST_PHONE.height, { timeout: 5000 });
    assert.deepEqual(await canvasSize(), [TEST_PHONE.width, TEST_PHONE.height]);
    await page.waitForTimeout(300);

    // Not a blank canvas: the sky at the top, the track below it, and many colours in between.
    const shot = s.decodePng(await page.screenshot());
    const at = (x, y) => {
      const i = (Math.floor(y) * shot.width + Math.floor(x)) * shot.channels;
      return [shot.pixels[i], shot.pixels[i + 1], shot.pixels[i + 2]];
    };
    const colours = new Set();
    for (let y = 0; y < shot.height; y += 7)
      for (let x = 0; x < shot.width; x += 7) colours.add(at(x, y).map((v) => v >> 4).join(','));
    assert.ok(colours.size > 40, `the picture has ${colours.size} colours`);
    const [r, g, b] = at(shot.width * 0.3, shot.height * 0.15);
    assert.ok(b > r + 60 && b > 150, `sky blue above the level, got ${[r, g, b]}`);
  });
});

test('the first frame comes before the sounds, which play once they have arrived', async () => {
  await withPhone(async ({ context }) => {
    const { page, lines } = await s.openGame(context, server.url);
    await s.waitForFirstFrame(page);
    const state = await s.waitForState(page, (st) => st.sounds && st.music === 'Home', 20000, 'the sounds and the home loop');
    assert.equal(state.audio, 'openal', 'the page has a sound output');
    const timing = await page.evaluate(() => ({
      firstFrame: window.runnerFirstFrameMs,
      sounds: Module.runnerPackages.sounds,
      requests: performance.getEntriesByType('resource').map((r) => ({ path: new URL(r.name).pathname, start: r.startTime })),
    }));
    const soundRequests = timing.requests.filter((r) => r.path.startsWith('/sounds.'));
    assert.equal(soundRequests.length, 2, `the package and its list: ${JSON.stringify(timing.requests)}`);
    for (const r of soundRequests) assert.ok(r.start >= timing.firstFrame, `${r.path} asked for after the first frame`);
    assert.ok(timing.sounds.arrivedMs > timing.firstFrame && timing.sounds.files > 30, JSON.stringify(timing.sounds));

    // The effects play as well: the tap's click, and the level's loop replaces the home one.
    await page.touchscreen.tap(TEST_PHONE.width / 2, TEST_PHONE.height * 0.77);
    await s.waitForState(page, (st) => st.state >= PLAYING && st.music === 'Level', 10000, 'the level and its loop');
    assert.equal(await page.evaluate(() => Module.runnerAudioState()), 'running', 'the tap let the sound out');
    assert.deepEqual(errorsOf(lines), []);
  });
});

test('without its sounds the page plays on silently, with no error', async () => {
  await withPhone(async ({ context }) => {
    await context.route(/\/sounds\.data$/, (route) => route.fulfill({ status: 503, body: 'busy' }));
    const { page, lines } = await s.openGame(context, server.url);
    await s.waitForFirstFrame(page);
    await s.waitForState(page, () => true, 1000, 'the probe');
    await page.waitForFunction(() => Module.runnerPackages.sounds && Module.runnerPackages.sounds.failures >= 1, null, { timeout: 10000 });
    await page.touchscreen.tap(TEST_PHONE.width / 2, TEST_PHONE.height * 0.77);
    const playing = await s.waitForState(page, (st) => st.state === PLAYING, 10000, 'the run to start');
    await page.waitForTimeout(500);
    const later = await s.gameState(page);
    assert.ok(later.frames > playing.frames + 5, 'the frames go on');
    assert.equal(later.sounds, false);
    assert.equal(later.music, '');
    // The browser's own line about the refused request is the only error.
    assert.deepEqual(errorsOf(lines).filter((text) => !/^Failed to load resource: .* 503/.test(text)), []);
  });
});

test('the autoplay bot wins the first level and buys a character, and the progress survives a reload and a closed browser', async () => {
  const profile = fs.mkdtempSync(`${require('node:os').tmpdir()}/runner-profile-`);
  try {
    let saved;
    await withPhone(async ({ context }) => {
      const { page, lines } = await s.openGame(context, server.url, 'autoplay');
      await s.waitForFirstFrame(page);
      const state = await s.waitForState(page, (st) => st.won >= 1 || st.lost >= 3, 240000, 'the first level to end');
      assert.equal(state.won, 1, `won the first level: ${lines.map((l) => l.text).filter((t) => t.startsWith('level')).join(' | ')}`);
      assert.ok(lines.some((l) => /^level 1 .* won /.test(l.text)), 'the attempt line is on the console');
      assert.ok(state.level >= 2, `the next level is saved (${state.level})`);
      assert.ok(state.diamonds > 0, 'diamonds were collected');
      // The bot shops once its diamonds buy a character: that purchase is kept too.
      await s.waitForState(page, () => lines.some((l) => l.text.startsWith('shop     bought')), 300000, 'a purchase');
      const bought = lines.find((l) => l.text.startsWith('shop     bought')).text.split(/\s+/)[2];
      saved = await page.evaluate(async () => {
        // The purchase's save reaches the browser's storage (a copy may still be on its way).
        for (let i = 0; i < 100 && Module.runnerStorageState().busy; ++i) await new Promise((r) => setTimeout(r, 50));
        return Module.runnerState();
      });
      assert.ok(saved.unlocked.includes(bought), `${bought} is unlocked: ${saved.unlocked}`);
      assert.deepEqual(errorsOf(lines), []);

      // A reload in the same tab finds it all.
      await page.reload();
      await s.waitForFirstFrame(page);
      const reloaded = await s.gameState(page);
      assert.equal(reloaded.level, saved.level);
      assert.equal(reloaded.diamonds, saved.diamonds);
      assert.deepEqual(reloaded.unlocked, saved.unlocked);
    }, { profile });

    // A new browser on the same profile (the tab and the browser were closed) finds it too.
    await withPhone(async ({ context }) => {
      const { page, lines } = await s.openGame(context, server.url);
      await s.waitForFirstFrame(page);
      const state = await s.gameState(page);
      assert.equal(state.level, saved.level);
      assert.equal(state.diamonds, saved.diamonds);
      assert.deepEqual(state.unlocked, saved.unlocked);
      assert.deepEqual(errorsOf(lines), []);
    }, { profile });
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test('a tap presses play, one finger drags the runner sideways, and a second finger never makes it jump', async () => {
  await withPhone(async ({ context }) => {
    const { page } = await s.openGame(context, server.url);
    await s.waitForFirstFrame(page);
    await page.waitForTimeout(500);
    // The play button sits low in the middle of the home screen.
    await page.touchscreen.tap(TEST_PHONE.width / 2, TEST_PHONE.height * 0.77);
    await s.waitForState(page, (st) => st.state === PLAYING, 10000, 'the run to start');
    const touch = await touchScreen(page);
    const y = TEST_PHONE.height * 0.6;
    const x0 = TEST_PHONE.width / 2;
    const start = (await s.gameState(page)).runner[0];
    await touch('touchStart', [[x0, y, 1]]);
    for (let i = 1; i <= 8; ++i) {
      await touch('touchMove', [[x0 + i * 10, y, 1]]);
      await page.waitForTimeout(30);
    }
    await page.waitForTimeout(400);
    const moved = (await s.gameState(page)).runner[0];
    assert.ok(Math.abs(moved - start) > 0.3, `the runner moved sideways (${start} -> ${moved})`);
    assert.ok(Math.abs(moved - start) <= 1.25 + 1e-3, `within the drag's reach (${start} -> ${moved})`);

    // A second finger far to the other side, moving: the runner stays where the first finger put it.
    await touch('touchMove', [[x0 + 80, y, 1], [20, y, 2]]);
    for (let i = 1; i <= 5; ++i) {
      await touch('touchMove', [[x0 + 80, y, 1], [20 + i * 5, y, 2]]);
      await page.waitForTimeout(30);
    }
    await touch('touchEnd', [[x0 + 80, y, 1]]); // the second finger lifts
    await page.waitForTimeout(300);
    const held = (await s.gameState(page)).runner[0];
    assert.ok(Math.abs(held - moved) < 0.05, `the second finger moved nothing (${moved} -> ${held})`);
    await touch('touchEnd', []);
    // The page itself never scrolled or zoomed.
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
  });
});

test('a hidden page pauses the game and reports the session to the statistics server', async () => {
  const posts = [];
  const stats = http.createServer((req, res) => {
    // The page is on another origin: the server allows it, as a real one must.
    const headers = { 'access-control-allow-origin': '*', 'access-control-allow-headers': '*', 'access-control-allow-methods': 'GET, POST, OPTIONS' };
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      if (req.method === 'POST') posts.push({ url: req.url, body });
      res.writeHead(req.method === 'OPTIONS' ? 204 : 200, { ...headers, 'content-type': 'application/json' });
      res.end(req.method === 'OPTIONS' ? '' : '{}');
    });
  });
  await new Promise((resolve) => stats.listen(0, '127.0.0.1', resolve));
  try {
    await withPhone(async ({ context }) => {
      const url = `http://127.0.0.1:${stats.address().port}/v`;
      const { page, lines } = await s.openGame(context, server.url, `config=URL_PROD=${encodeURIComponent(url)}`);
      await s.waitForFirstFrame(page);
      await page.waitForTimeout(1000);
      const before = await s.gameState(page);
      assert.equal(before.paused, false);
      assert.equal(before.muted, false);

      // The page is hidden (another tab in front, the phone locked). A headless browser never hides its pages, so
      // the page is told as a browser tells it; the pause must be delivered at once, as a hidden page runs no
      // frames that could deliver it.
      const hidden = await page.evaluate(() => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
        document.dispatchEvent(new Event('visibilitychange'));
        return Module.runnerState();
      });
      assert.equal(hidden.paused, true, 'the game is paused at once');
      assert.equal(hidden.muted, true, 'and its sound with it');
      await page.waitForTimeout(800);
      assert.equal((await s.gameState(page)).paused, true, 'and stays paused while hidden');
      // The ended session goes to the server, as when the desktop's window loses focus.
      const end = Date.now() + 10000;
      while (!posts.length && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
      assert.ok(posts.length >= 1, 'the session reached the statistics server');
      assert.ok(JSON.parse(posts[0].body), 'as JSON');

      await page.evaluate(() => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
        document.dispatchEvent(new Event('visibilitychange'));
      });
      await s.waitForState(page, (st) => !st.paused && !st.muted && st.gameTime > hidden.gameTime, 10000, 'the game and its sound to resume');
      assert.deepEqual(errorsOf(lines), []);
    });
  } finally {
    await new Promise((resolve) => stats.close(resolve));
  }
});
