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

// Content that the first screen does not need comes in packages fetched once the first frame is on screen (the
// sounds): NAME.json lists the files (path, start, end) of NAME.data. The files are written into the page's file
// system, then the game is told, and what waited for them plays. A failed fetch is tried again a few times, a
// little later each time; the game plays silently meanwhile. The page's probe reads Module.runnerPackages.
var LATE_PACKAGES = ['sounds'];
var runnerPackages = {};
Module['runnerPackages'] = runnerPackages;

function runnerFetchPackage(name, attempt) {
  var entry = runnerPackages[name] || (runnerPackages[name] = { requestedMs: 0, arrivedMs: 0, files: 0, failures: 0 });
  entry.requestedMs = performance.now();
  var list = fetch(name + '.json').then(function (answer) {
    if (!answer.ok) throw new Error(name + '.json: HTTP ' + answer.status);
    return answer.json();
  });
  var data = fetch(name + '.data').then(function (answer) {
    if (!answer.ok) throw new Error(name + '.data: HTTP ' + answer.status);
    return answer.arrayBuffer();
  });
  Promise.all([list, data]).then(function (both) {
    var files = both[0].files, bytes = new Uint8Array(both[1]);
    if (!Array.isArray(files)) throw new Error(name + '.json: no file list');
    files.forEach(function (file) {
      if (typeof file.filename !== 'string' || file.filename.indexOf('/Resources/') !== 0 ||
          file.filename.indexOf('..') >= 0 || !(file.start >= 0 && file.end >= file.start && file.end <= bytes.length))
        throw new Error(name + '.json: a bad entry ' + JSON.stringify(file));
    });
    files.forEach(function (file) {
      var slash = file.filename.lastIndexOf('/');
      FS.mkdirTree(file.filename.substring(0, slash));
      FS.writeFile(file.filename, bytes.subarray(file.start, file.end));
    });
    entry.files = files.length;
    entry.arrivedMs = performance.now();
    Module.ccall('runner_content_arrived', null, ['string'], [name]);
  }).catch(function (error) {
    entry.failures++;
    if (attempt < 4) {
      setTimeout(function () { runnerFetchPackage(name, attempt + 1); }, 1000 * Math.pow(2, attempt));
    } else {
      console.warn('runner: the ' + name + ' could not be fetched, the game goes on without them: ' + error);
    }
  });
}

(function () {
  var pageFirstFrame = Module['onFirstFrame'];
  Module['onFirstFrame'] = function () {
    if (pageFirstFrame)
      pageFirstFrame();
    LATE_PACKAGES.forEach(function (name) { runnerFetchPackage(name, 0); });
  };
})();

// Browsers let a page's sound start only from a gesture that counts as the player's: on a phone that is a finger
// lifting, not the touch starting (which is all the sound library itself waits for, once). Every such gesture
// resumes the sound output until it runs.
function runnerAudioContext() {
  return typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx : null;
}
Module['runnerAudioState'] = function () {
  var context = runnerAudioContext();
  return context ? context.state : 'none';
};
if (typeof document !== 'undefined') {
  ['touchend', 'pointerup', 'mousedown', 'keydown', 'click'].forEach(function (type) {
    document.addEventListener(type, function () {
      var context = runnerAudioContext();
      if (context && context.state === 'suspended')
        context.resume().catch(function () {});
    }, { capture: true, passive: true });
  });
}
