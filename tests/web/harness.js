// Shared by the browser tests: the site served by `python3 -m http.server` on the loopback,
// and Debian's chromium (headless, software WebGL) driven by playwright-core.
'use strict';
const { spawn } = require('node:child_process');
const path = require('node:path');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '../..');
const site = process.env.SUGARLOOP_SITE || path.join(root, 'build/web/site');

// Serves `dir` on 127.0.0.1 at a free port; resolves to {url, stop}.
function serve(dir = site) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1'],
                         { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    const timer = setTimeout(() => { server.kill(); reject(new Error('http.server did not start: ' + out)); }, 10000);
    server.stdout.on('data', (d) => {
      out += d;
      const m = /port (\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ url: `http://127.0.0.1:${m[1]}/`, stop: () => server.kill() });
      }
    });
    server.on('error', reject);
  });
}

function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--ignore-gpu-blocklist', ...extraArgs],
  });
}

// A phone: a portrait viewport at device pixel ratio 2 with touch.
async function phonePage(browser, options = {}) {
  const context = await browser.newContext({
    viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true,
    ...options,
  });
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  return { context, page, log };
}

// Waits until the game runs (the data downloaded, main started).
async function waitRunning(page, timeout = 60000) {
  await page.waitForFunction(() => document.body.dataset.state === 'running' ||
                                   document.body.dataset.state === 'failed', null, { timeout });
  const state = await page.evaluate(() => document.body.dataset.state);
  if (state !== 'running') {
    throw new Error('the page failed: ' + await page.evaluate(() => document.getElementById('status').textContent));
  }
}

module.exports = { serve, launch, phonePage, waitRunning, site, root };
