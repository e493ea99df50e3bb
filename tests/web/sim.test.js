// The simulator built for Node (build/web/bin/sugarloop-sim.js, libc++ and wasm) prints byte for
// byte what the native one prints (libstdc++), for the same flags.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const path = require('node:path');
const { root } = require('./harness');

const nativeSim = process.env.SUGARLOOP_NATIVE_SIM || path.join(root, 'build/dev/bin/sugarloop-sim');
const nodeSim = path.join(root, 'build/web/bin/sugarloop-sim.js');

const run = (cmd, args) => execFileSync(cmd, args, { maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'ignore'] });

for (const flags of [['--levels', '24', '--seed', '1'], ['--levels', '6', '--seed', '3', '--screens', 'player']]) {
  test('sugarloop-sim ' + flags.join(' ') + ': Node and native print the same bytes', () => {
    const native = run(nativeSim, flags);
    const wasm = run(process.execPath, ['--no-experimental-fetch', nodeSim, ...flags]);
    assert.ok(native.length > 1000, 'the native simulator printed its summary');
    assert.ok(wasm.equals(native), `outputs differ (${wasm.length} and ${native.length} bytes)`);
  });
}
