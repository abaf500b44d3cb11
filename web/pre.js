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
