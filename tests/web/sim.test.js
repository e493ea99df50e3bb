// The simulator built for Node (build/web/bin/sugarloop-sim.js, libc++ and wasm) prints byte for
// byte what the native one prints (libstdc++), for the same flags. What the native one prints is
// its recorded output (tests/e2e/golden), which the native golden tests hold it to in the same
// run of the suite, so the native simulator need not play the levels again here.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { root } = require('./harness');

const nodeSim = path.join(root, 'build/web/bin/sugarloop-sim.js');
const golden = (name) => fs.readFileSync(path.join(root, 'tests/e2e/golden', name));

const run = (cmd, args) => execFileSync(cmd, args, { maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'ignore'] });

// The 24-level cycle (every level with the bot) and eight levels with the seeded player on the
// screens (the daily prize, the store, boosts, adverts).
for (const [flags, recorded] of [
  [['--seed', '1', '--levels', '24', '--memory'], 'cycle24_s1.json'],
  [['--seed', '1', '--levels', '8', '--screens', 'player', '--memory'], 'player8_s1.json'],
]) {
  test('sugarloop-sim ' + flags.join(' ') + ': Node prints what the native simulator does', () => {
    const native = golden(recorded);
    const wasm = run(process.execPath, ['--no-experimental-fetch', nodeSim, ...flags]);
    assert.ok(native.length > 1000, 'the recorded summary is there');
    assert.ok(wasm.equals(native), `outputs differ (${wasm.length} and ${native.length} bytes; ${recorded})`);
  });
}
