// The page's side of sleeping and waking (page_platform.cpp) and of test
// mode's snapshots (page_displays.cpp). The page script sets Module.tr5Host
// before the module starts: sleep(word, ms, done), wake(word) and
// yieldNow(done), where done() resumes the program; snapshot(name, json).
mergeInto(LibraryManager.library, {
  tr5_host_sleep: function (word, milliseconds) {
    return Asyncify.handleSleep(function (done) {
      Module.tr5Host.sleep(word, milliseconds, done);
    });
  },
  tr5_host_wake: function (word) {
    Module.tr5Host.wake(word);
  },
  tr5_host_snapshot: function (name, json) {
    Module.tr5Host.snapshot(UTF8ToString(name), UTF8ToString(json));
  },
  tr5_host_yield: function () {
    return Asyncify.handleSleep(function (done) {
      Module.tr5Host.yieldNow(done);
    });
  },
});
