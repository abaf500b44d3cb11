// Runs before the game starts: mounts the settings folder on IndexedDB and
// loads what an earlier visit saved there, so the first frame already sees the
// player's settings and credits. The game writes it back after each save.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/settings');
  FS.mount(IDBFS, {}, '/settings');
  addRunDependency('settings');
  FS.syncfs(true, function(err) {
    if (err) console.warn('saved settings could not be read', err);
    removeRunDependency('settings');
  });
});

// The music and the voices come in a second package (late.data, its file list
// in late.json), fetched once the game's first frame is on screen, so that the
// start screen waits only for the small first package. Until its files are in
// place the game counts a clip it cannot find as late, not missing; if the
// package cannot be had, the game is told all the same and says what is missing.
(function() {
  var LATE_DATA = 'late.data';
  var LATE_LIST = 'late.json';

  function setArriving(arriving) {
    Module['_velmora_set_assets_arriving'](arriving ? 1 : 0);
  }

  function fetchOk(url, read) {
    return fetch(url).then(function(response) {
      if (!response.ok) throw new Error(url + ': ' + response.status);
      return read(response);
    });
  }

  // The list names each file's place in the package: /assets/<folder>/<name>, bytes [start, end).
  function writeFiles(list, data) {
    list['files'].forEach(function(file) {
      var path = file['filename'];
      var folder = path.substring(0, path.lastIndexOf('/'));
      FS.createPath('/', folder.substring(1), true, true);
      FS.writeFile(path, new Uint8Array(data, file['start'], file['end'] - file['start']));
    });
  }

  function fetchLatePackage() {
    Promise.all([fetchOk(LATE_LIST, function(r) { return r.json(); }),
                 fetchOk(LATE_DATA, function(r) { return r.arrayBuffer(); })])
      .then(function(parts) { writeFiles(parts[0], parts[1]); })
      .catch(function(error) { console.warn('the music and voices could not be loaded', error); })
      .then(function() { setArriving(false); });
  }

  // Before main: the game must know from its first frame on that these files are late.
  var previousInit = Module['onRuntimeInitialized'];
  Module['onRuntimeInitialized'] = function() {
    setArriving(true);
    if (previousInit) previousInit();
  };
  // The browser backend calls this once the game's first frame is drawn.
  var previousFirstFrame = Module['onFirstFrame'];
  Module['onFirstFrame'] = function() {
    if (previousFirstFrame) previousFirstFrame();
    fetchLatePackage();
  };
})();
