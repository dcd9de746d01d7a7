// The file system's calls that the minified script exports (Module.FS_unlink and the like), under
// the global FS as an unminified script has them: for the browser's console and the page's tests.
var FS = FS || {};
Object.keys(Module).forEach(function (name) {
  if (name.lastIndexOf("FS_", 0) === 0 && !(name.slice(3) in FS))
    FS[name.slice(3)] = Module[name];
});
