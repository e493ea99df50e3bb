// The browser's frame times beside the native window's, in the same run: level 1 played by the
// bot, and the 200-donut chain level (bench/window/chain200.json), each in headless Chromium
// (software WebGL, SwiftShader) at 540 x 960 and in the native window under Xvfb (Mesa llvmpipe);
// then the 998-donut chain (bench/window/chain1000.json) in the browser at full HD, 1080 x 1920
// (the native window's figures at that size are bench/window/window_frames's).
// The page and the window both print "frame time: median M ms, p95 P ms over N frames": the
// time of one pass of the loop (events, game frame, drawing, buffer swap). In the browser the
// pass hands its drawing to the GPU process, so the page also times the interval between its
// animation frames (what the player sees; 16.7 ms at most 60 a second).
// Usage: node bench/web/web_frames.js  (after cmake --build --preset web and --preset release)
//        CASES=1080 node bench/web/web_frames.js  (only the cases whose names match)
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const h = require('../../tests/web/harness');

const levels = ['chain200.json', 'chain1000.json'];
const small = { width: 540, height: 960 }, fullHd = { width: 1080, height: 1920 };
const cases = [
  { name: 'level 1', view: small, native: true, args: ['--autoplay', '--quit-after', '28', '--stats'] },
  { name: '200-donut chain', view: small, native: true, level: 'chain200.json',
    args: ['--autoplay', '--quit-after', '12', '--stats'] },
  // The chain has grown by the fourth second; its front reaches the end line about 11 s later.
  { name: '998-donut chain at 1080 x 1920', view: fullHd, level: 'chain1000.json',
    args: ['--autoplay', '--quit-after', '14', '--stats'] },
];

function percentile(values, p) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.max(0, Math.ceil(p * s.length) - 1))];
}

async function browserRun(server, c) {
  const browser = await h.launch();
  const context = await browser.newContext({ viewport: c.view, deviceScaleFactor: 1 });
  const page = await context.newPage();
  let stats = '';
  page.on('console', (m) => { if (m.text().startsWith('frame time:')) stats = m.text(); });
  await context.addInitScript(() => {
    const raf = window.requestAnimationFrame.bind(window);
    window.frameGaps = [];
    let last = 0;
    // Callbacks of one frame share its time stamp: a gap is between two frames.
    window.requestAnimationFrame = (cb) => raf((t) => {
      if (last && t > last) window.frameGaps.push(t - last);
      last = t;
      cb(t);
    });
  });
  const query = new URLSearchParams({ args: c.args.join(' ') });
  if (c.level) query.set('level', c.level);
  const started = Date.now();
  await page.goto(server.url + '?' + query);
  await page.waitForFunction(() => window.Module && Module.calledRun && Module._sugarloop_game_seconds() > 0, null, { timeout: 60000 });
  const firstFrameMs = Date.now() - started;
  await page.waitForFunction(() => document.body.dataset.state === 'exited', null, { timeout: 180000 });
  const gaps = await page.evaluate(() => window.frameGaps);
  await browser.close();
  return { stats, firstFrameMs, gapMedian: percentile(gaps, 0.5), gapP95: percentile(gaps, 0.95) };
}

function nativeRun(c) {
  const args = ['-a', '-s', '-screen 0 1280x1024x24', path.join(h.root, 'build/release/bin/sugarloop'),
                '--no-sound', ...c.args,
                ...(c.level ? ['--level', path.join(h.root, 'bench/window', c.level)] : [])];
  const out = execFileSync('xvfb-run', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  return out.split('\n').find((l) => l.startsWith('frame time:'));
}

(async () => {
  // The site with the bench level beside it.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sugarloop-bench-'));
  for (const f of fs.readdirSync(h.site)) fs.symlinkSync(path.join(h.site, f), path.join(dir, f));
  for (const l of levels) fs.copyFileSync(path.join(h.root, 'bench/window', l), path.join(dir, l));
  const server = await h.serve(dir);
  try {
    // CASES=regexp runs only the cases whose names match.
    const only = process.env.CASES ? new RegExp(process.env.CASES) : null;
    for (const c of cases.filter((k) => !only || only.test(k.name))) {
      const b = await browserRun(server, c);
      console.log(`${c.name}, browser: ${b.stats}; between frames median ${b.gapMedian.toFixed(1)} ms, ` +
                  `p95 ${b.gapP95.toFixed(1)} ms; first frame ${b.firstFrameMs} ms after the request`);
      if (c.native) console.log(`${c.name}, native window: ${nativeRun(c)}`);
    }
  } finally {
    server.stop();
    fs.rmSync(dir, { recursive: true });
  }
})().catch((e) => { console.error(e); process.exit(1); });
