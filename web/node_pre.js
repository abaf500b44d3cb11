// The node build reads the real file system; hand it the assets folder the
// caller names, as the desktop program reads VELMORA_ASSETS.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  if (process.env.VELMORA_ASSETS) ENV['VELMORA_ASSETS'] = process.env.VELMORA_ASSETS;
});
