// The browser build in headless Chromium: build/web/site/ served by `python3 -m http.server`
// (no cross-origin isolation headers), a phone's viewport with touch.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');
const { decodePng, majorColours } = require('./png');

// The page's state read through the DevTools protocol: playwright's own evaluate counts as a
// user gesture, which would let the sound start by itself.
async function probe(page) {
  const cdp = await page.context().newCDPSession(page);
  const read = async (expression) => {
    const r = await cdp.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(expression + ': ' + r.exceptionDetails.text);
    return r.result.value;
  };
  const touch = (type, x, y) =>
    cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
  return {
    cdp, read, touch,
    pref: (key) => read(`Module.ccall('sugarloop_pref_int', 'number', ['string', 'number'], ['${key}', -1])`),
    shown: (name) => read(`Module.ccall('sugarloop_shown', 'number', ['string'], ['${name}']) === 1`),
    saving: () => read(`Module.ccall('sugarloop_saving', 'string', [], [])`),
    audio: () => read('Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"'),
    // Every file of the analytics journal under the persistent storage, with its size.
    analytics: () => read(`(() => { const dir = '/persist/state/sugarloop/analytics', out = {};
        for (const n of Module.FS.readdir(dir)) if (n[0] !== '.') out[n] = Module.FS.stat(dir + '/' + n).size;
        return out; })()`),
    // Whether, within 15 s, no sync of the saved files is running or asked for and one has
    // completed.
    synced: () => read(`new Promise((done) => { const start = Date.now(); const t = setInterval(() => {
        const idle = !Module.slStorage.pending() && Module.slStorage.completed() > 0;
        if (idle || Date.now() - start > 15000) { clearInterval(t); done(idle); }
      }, 20); })`),
  };
}

async function waitFor(check, what, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (await check()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('timed out waiting for ' + what);
}

let server, browser;
test.before(async () => {
  server = await h.serve();
  // Sound needs the player's gesture, as on a phone.
  browser = await h.launch(['--autoplay-policy=user-gesture-required']);
});
test.after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
});

test('level 1 played with touch drags to the win screen; sound, saving, reloads', async (t) => {
  const { page, log } = await h.phonePage(browser);
  await page.goto(server.url);
  await h.waitRunning(page);
  const p = await probe(page);
  assert.equal(await p.read('self.crossOriginIsolated'), false, 'served without isolation headers');
  assert.equal(await p.read('document.querySelector("meta[name=viewport]").content.includes("width=device-width")'), true);
  // The canvas covers the phone's screen in device pixels.
  assert.deepEqual(await p.read('[Module.canvas.width, Module.canvas.height]'), [720, 1280]);

  // Headless Chromium here lets an audio context start without a gesture, so the refusal is
  // staged: after the first touch (emscripten's own one-shot resume has had its turn) the
  // context is suspended again, as a phone's browser leaves it when a touch begins.
  await t.test('sound starts once a touch is released', async () => {
    await p.touch('touchStart', 180, 500);
    await p.touch('touchEnd');
    await p.read('Module.SDL2.audioContext.suspend().then(() => true)');
    assert.equal(await p.audio(), 'suspended');
    await p.touch('touchStart', 180, 500);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await p.audio(), 'suspended', 'a touch that has not ended starts nothing');
    await p.touch('touchEnd');
    await waitFor(async () => (await p.audio()) === 'running', 'the audio context to run', 5000);
  });

  let level, coins;
  await t.test('touch drags steer the chain to the win screen', async () => {
    await p.touch('touchStart', 180, 500);
    const start = Date.now();
    let i = 0;
    while (!(await p.shown('WinMultiplier'))) {
      assert.ok(Date.now() - start < 90000, 'level 1 not won within 90 s');
      i++;
      await p.touch('touchMove', 180 + 60 * Math.sin(i / 8), 500);
      await new Promise((r) => setTimeout(r, 50));
    }
    await p.touch('touchEnd');
    const shot = decodePng(await page.screenshot());
    assert.deepEqual([shot.width, shot.height], [720, 1280]);
    assert.ok(majorColours(shot) >= 4, 'the screenshot shows a drawn scene');
    assert.equal(await p.saving(), 'Saving');
    assert.ok(await p.synced(), 'the saves reach the persistent storage');
    level = await p.pref('Level');
    coins = await p.pref('Coins');
    assert.equal(level, 2);
    assert.equal(await p.saving(), 'Saving');
  });

  await t.test('a reload keeps the saved Level and Coins, and the analytics written', async () => {
    // Analytics lines reach the storage with the next sync (a save's, the page's few-second
    // one, or the page hide's): what a completed sync wrote survives the reload.
    await p.read('Module.slStorage.sync()');
    assert.ok(await p.synced(), 'the analytics reach the persistent storage');
    const journal = await p.analytics();
    assert.ok(Object.keys(journal).length > 0, 'analytics files on the persistent storage');
    await page.reload();
    await h.waitRunning(page);
    await waitFor(async () => (await p.pref('Level')) !== -1, 'the saved progress', 10000);
    assert.equal(await p.pref('Level'), level);
    assert.equal(await p.pref('Coins'), coins);
    const after = await p.analytics();
    for (const [file, size] of Object.entries(journal)) assert.ok(after[file] >= size, file + ' kept');
  });

  await t.test('a reload in the middle of a save loses nothing committed', async () => {
    // The next save's sync starts, and the page reloads while it is in flight. Earning the
    // prize writes the coins (a later frame's commit after the tap).
    await p.read(`(() => { const sync = Module.slStorage.sync;
        Module.slStorage.sync = () => { sync(); location.reload(); }; return true; })()`);
    await p.touch('touchStart', 180, 493);  // the win screen's COLLECT
    await p.touch('touchEnd');
    await page.waitForEvent('load', { timeout: 30000 });
    await h.waitRunning(page);
    await waitFor(async () => (await p.pref('Level')) !== -1, 'the saved progress', 10000);
    assert.equal(await p.pref('Level'), level);
    assert.ok(await p.pref('Coins') >= coins);
    assert.equal(await p.saving(), 'Saving');
    assert.ok(!log.some((l) => /damaged/i.test(l)), 'no store set aside: ' + log.filter((l) => /damaged/i.test(l)));
  });
  await page.context().close();
});

test("the browser's back button and Escape are the game's back key", async () => {
  const { context, page } = await h.phonePage(browser);
  const p = await probe(page);
  for (const back of ['the back button', 'Escape']) {
    await page.goto(server.url);
    await h.waitRunning(page);
    // The back key counts once the boot scene has handed over to the game (about 2 s).
    await waitFor(async () => (await p.read('Module._sugarloop_game_seconds()')) > 3, 'the game to run', 20000);
    assert.equal(await p.shown('ExitPanel'), false);
    // The player's first gesture (a key: a touch would start the run).
    await page.keyboard.press('a');
    if (back === 'Escape') await page.keyboard.press('Escape');
    else await page.goBack();
    await waitFor(() => p.shown('ExitPanel'), 'the exit panel after ' + back, 5000);
    assert.equal(await p.read('location.href'), server.url, 'the page stays');
  }
  await context.close();
});

test('without the browser storage the game says so and plays on', async () => {
  const { context, page } = await h.phonePage(browser);
  await context.addInitScript(() => Object.defineProperty(window, 'indexedDB', { get: () => undefined }));
  await page.goto(server.url);
  await h.waitRunning(page);
  const p = await probe(page);
  await waitFor(async () => (await p.read('Module._sugarloop_game_seconds()')) > 1, 'the game to run', 20000);
  assert.equal(await p.saving(), 'NotSaving');
  await context.close();
});

test('without WebGL 2 the page says so', async () => {
  const { context, page } = await h.phonePage(browser);
  await context.addInitScript(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
    };
  });
  await page.goto(server.url);
  await page.waitForFunction(() => document.body.dataset.state === 'failed');
  assert.match(await page.textContent('#status'), /needs WebGL 2/);
  await context.close();
});

// The display's rate set by replacing requestAnimationFrame with a timer; the bot plays a short
// level with every kind of gate (the e2e fixture, handed to the page as ?level= would fetch it)
// at each rate in turn (at one device pixel a CSS pixel, which software WebGL draws in time), and
// each must take the game time the level takes at 60, in as much real time.
const gatesLevel = require('node:path').join(h.root, 'tests/e2e/fixtures/gates.json');
test('at 30, 60 and 120 frames a second a level takes the same game time, in real time', async () => {
  const runs = [];
  for (const hz of [30, 60, 120]) runs.push(await (async () => {
    const { context, page } = await h.phonePage(browser, { deviceScaleFactor: 1 });
    await context.addInitScript((rate) => {
      let next = performance.now(), passes = 0;
      window.requestAnimationFrame = (cb) => {
        next = Math.max(next + 1000 / rate, performance.now() - 1000 / rate);
        return setTimeout(() => { passes++; cb(performance.now()); }, Math.max(0, next - performance.now()));
      };
      window.passesSeen = () => passes;
    }, hz);
    await page.route('**/gates.json', (route) => route.fulfill({ path: gatesLevel, contentType: 'application/json' }));
    await page.goto(server.url + '?args=--autoplay&level=gates.json');
    await h.waitRunning(page);
    const p = await probe(page);
    const startWall = await p.read('performance.now()'), startGame = await p.read('Module._sugarloop_game_seconds()');
    const startPasses = await p.read('passesSeen()');
    await waitFor(() => p.shown('WinMultiplier'), 'the win at ' + hz + ' Hz', 120000);
    const wall = (await p.read('performance.now()') - startWall) / 1000;
    const game = await p.read('Module._sugarloop_game_seconds()') - startGame;
    const rate = (await p.read('passesSeen()') - startPasses) / wall;
    await context.close();
    return { hz, wall, game, rate };
  })());
  const reference = runs.find((r) => r.hz === 60);
  for (const r of runs) {
    const where = JSON.stringify(r);
    assert.ok(Math.abs(r.game - reference.game) < 0.5, 'game time as at 60 Hz: ' + where);
    assert.ok(Math.abs(r.wall - r.game) / r.game < 0.1, 'game time follows real time: ' + where);
  }
  console.log('frame rates: ' + JSON.stringify(runs));
});
