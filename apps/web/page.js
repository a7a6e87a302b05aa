// Runs inside the module's script before the game starts: the page's parameters become the runner's options,
// and the saved progress lives in the browser's IndexedDB, mounted at /data.

// Page parameters the runner understands: ?autoplay, ?level=N, ?seed=S; ?config=KEY=VALUE only on a page served
// from this machine (a link from elsewhere must not redirect the game's statistics).
function runnerArgumentsFromPage(location) {
  var args = [];
  var params = new URLSearchParams(location.search);
  var loopback = /^(127\.\d+\.\d+\.\d+|localhost|\[::1\])$/.test(location.hostname);
  params.forEach(function (value, key) {
    if (key === 'autoplay' && (value === '' || value === '1' || value === 'true')) {
      args.push('--autoplay');
    } else if (key === 'level' || key === 'seed') {
      args.push('--' + key, value);
    } else if (key === 'config' && loopback) {
      args.push('--config', value);
    } else {
      console.warn('runner: page parameter "' + key + '" ignored');
    }
  });
  return args;
}

if (typeof location !== 'undefined' && !Module['arguments'])
  Module['arguments'] = runnerArgumentsFromPage(location);

// Every save is written to the in-memory files first (a temporary file renamed over the old one) and then copied
// to IndexedDB in one transaction, so a closed tab keeps either the previous or the new save, never a mix.
// Copies never overlap: a save during one is copied when it ends.
var runnerStorage = { mounted: false, syncing: false, again: false, failed: false, saves: 0 };

Module['runnerPersist'] = function () {
  if (!runnerStorage.mounted)
    return;
  if (runnerStorage.syncing) {
    runnerStorage.again = true;
    return;
  }
  runnerStorage.syncing = true;
  FS.syncfs(false, function (error) {
    runnerStorage.syncing = false;
    if (error) {
      if (!runnerStorage.failed)
        console.warn('runner: progress could not be stored in the browser: ' + error);
      runnerStorage.failed = true;
    } else {
      runnerStorage.failed = false;
      runnerStorage.saves++;
    }
    if (runnerStorage.again) {
      runnerStorage.again = false;
      Module['runnerPersist']();
    }
  });
};

// The number of finished copies to IndexedDB, and whether one is pending (tests wait for them).
Module['runnerStorageState'] = function () {
  return { saves: runnerStorage.saves, busy: runnerStorage.syncing || runnerStorage.again, mounted: runnerStorage.mounted };
};

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  try {
    FS.mount(IDBFS, {}, '/data');
  } catch (error) {
    console.warn('runner: no browser storage, progress is kept for this visit only: ' + error);
    return;
  }
  addRunDependency('runner-storage');
  FS.syncfs(true, function (error) {
    if (error)
      console.warn('runner: saved progress could not be read from the browser, starting afresh: ' + error);
    else
      runnerStorage.mounted = true;
    removeRunDependency('runner-storage');
  });
});
