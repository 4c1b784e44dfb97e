// The browser calls of the web platform that emscripten's html5.h does not offer (its C++ side is
// platform_web.cpp):
// - the save folder, /save: emscripten's in-memory files, loaded from the browser's database
//   (IndexedDB, through emscripten's IDBFS) before the game starts and copied back to it after each
//   write of the saved store. Copies never overlap: one asked for while another runs starts when
//   that one ends, and covers every write since. A save folder that could not be read is never
//   copied over, so progress the browser holds is not replaced by a fresh start.
// - full screen, and the landscape lock a phone allows only in full screen;
// - whether the page is on a touch screen;
// - for the page: the pictures shown (it takes its loading screen away at the first), and how long
//   each call of the frame function took, in milliseconds (the latest few thousand).
mergeInto(LibraryManager.library, {
  $TankSave: {
    folder: '/save',
    copying: false,
    again: false,
    loadError: '',
    mount: function () {
      FS.mkdir(TankSave.folder);
      FS.mount(IDBFS, {}, TankSave.folder);
      addRunDependency('tank-save');
      FS.syncfs(true, function (err) {
        if (err) TankSave.loadError = TankSave.describe(err);
        removeRunDependency('tank-save');
      });
    },
    describe: function (err) {
      if (!err) return '';
      var name = err.name || (err.errno !== undefined ? 'file error ' + err.errno : '');
      var text = err.message && err.message !== name ? err.message : '';
      return [name, text].filter(function (s) { return s; }).join(': ') || String(err);
    },
    tell: function (platform, why) {
      var size = lengthBytesUTF8(why) + 1;
      var text = _malloc(size);
      stringToUTF8(why, text, size);
      _tank_web_save_copied(platform, text);
      _free(text);
    },
  },
  $TankSave__deps: ['$FS', '$IDBFS', 'malloc', 'free'],
  $TankSave__postset: 'addOnPreRun(function () { TankSave.mount(); });',

  tank_web_save_copy__deps: ['$TankSave'],
  tank_web_save_copy: function (platform) {
    if (TankSave.loadError) {
      TankSave.tell(platform, 'the browser could not read the saved progress (' + TankSave.loadError +
                    '), so nothing is written over it');
      return;
    }
    if (TankSave.copying) {
      TankSave.again = true;
      return;
    }
    TankSave.copying = true;
    FS.syncfs(false, function (err) {
      TankSave.copying = false;
      TankSave.tell(platform, err ? 'the browser did not keep it (' + TankSave.describe(err) + ')' : '');
      if (TankSave.again) {
        TankSave.again = false;
        _tank_web_save_copy(platform);
      }
    });
  },

  tank_web_set_fullscreen: function (on) {
    var page = document.documentElement;
    if (on) {
      if (document.fullscreenElement || !page.requestFullscreen) return;
      page.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
      }).catch(function () {});  // refused (no touch to allow it, or no such lock): play on as it is
    } else if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    }
  },

  tank_web_fullscreen: function () {
    return document.fullscreenElement ? 1 : 0;
  },

  tank_web_touch_screen: function () {
    return window.matchMedia && window.matchMedia('(pointer: coarse)').matches ? 1 : 0;
  },

  tank_web_frame_time: function (ms) {
    var times = Module['frameTimes'] || (Module['frameTimes'] = []);
    if (times.length >= 4096) times.splice(0, 2048);
    times.push(ms);
  },

  tank_web_picture_shown: function () {
    var shown = Module['pictures'] = (Module['pictures'] || 0) + 1;
    if (shown !== 1) return;
    Module['firstPictureAt'] = performance.now();
    if (Module['onFirstPicture']) Module['onFirstPicture']();
  },
});
