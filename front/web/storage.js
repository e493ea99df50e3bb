// The saved files on the browser's persistent storage: IndexedDB through emscripten's IDBFS,
// mounted at /persist before the game starts and read in whole; the game's data directory
// (preferences) and state directory (analytics) live under it. The game asks for a sync after
// every committed save; the page syncs on hide too. One sync runs at a time (a request meanwhile
// runs once more after it), and each is one IndexedDB transaction: a reload or a closed tab in
// the middle leaves the last completed sync whole.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var root = '/persist';
  var problem = '';
  var mounted = false, busy = false, again = false, syncs = 0;
  ENV['XDG_DATA_HOME'] = root + '/data';
  ENV['XDG_STATE_HOME'] = root + '/state';
  FS.mkdir(root);
  function sync() {
    if (!mounted) return;
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      syncs++;
      problem = err ? 'the browser\'s storage refused the save (' + (err.message || err) + ')' : '';
      if (again) { again = false; sync(); }
    });
  }
  Module['slStorage'] = {
    sync: sync,
    problem: function () { return problem; },
    // For the page's tests: whether a sync is running or asked for, and how many completed.
    pending: function () { return busy || again; },
    completed: function () { return syncs; },
  };
  addEventListener('pagehide', sync);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') sync();
  });
  try {
    if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
    FS.mount(IDBFS, {}, root);
  } catch (e) {
    problem = 'the browser keeps no saved progress here (' + (e.message || e) + ')';
    return;
  }
  addRunDependency('sl-storage');
  FS.syncfs(true, function (err) {
    if (err) problem = 'the browser\'s storage cannot be read (' + (err.message || err) + ')';
    else mounted = true;
    removeRunDependency('sl-storage');
  });
});
