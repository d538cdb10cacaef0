// The page's side of the web backend (web_backend.cpp): the canvas, the sleep the game's waits hand
// the browser, the speaker, the folder kept in the browser's storage. Linked in with --js-library:
// each function below is one the backend calls by its C name; $talvoPage holds the pieces the
// page is got ready with. What the pieces share lives on Module as Module.talvo..., where the
// page's own script (shell.html) and its tests find it too.
//
// The calls that wait for the browser (talvo_storage_open, talvo_storage_push, talvo_files_begin,
// talvo_sleep) are named in ASYNCIFY_IMPORTS where the page is linked (CMakeLists.txt): the game's
// code stops there until their promise is settled.

mergeInto(LibraryManager.library, {
  // The pieces talvo_page_init gets the page ready with.
  $talvoPage: {
    // A press on the game gives it the keyboard back (the game's handlers keep the browser from
    // doing so itself), and the canvas keeps the right button's presses for the game.
    canvasKeepsKeyboard: function(canvas) {
      canvas.addEventListener('contextmenu', function(e) {
        e.preventDefault();
      });
      ['mousedown', 'touchstart'].forEach(function(type) {
        canvas.addEventListener(type, function() {
          canvas.focus();
        });
      });
    },

    // The audio context starts with the player's first press: browsers allow sound only after a
    // gesture.
    audioOnFirstPress: function() {
      var startAudio = function() {
        var Ctx = window.AudioContext || window.webkitAudioContext;
        if (!Ctx) return;
        if (!Module.talvoAudio) {
          Module.talvoAudio = new Ctx();
          Module.talvoGain = Module.talvoAudio.createGain();
          Module.talvoGain.gain.value = 0.08;
          Module.talvoGain.connect(Module.talvoAudio.destination);
        }
        // Resting between tones (talvo_quiet) it waits for the next tone.
        if (Module.talvoAudio.state !== 'running' && !Module.talvoResting) Module.talvoAudioOn();
      };
      // The audio runs again; the rest that follows waits for it (talvo_quiet).
      Module.talvoAudioOn = function() {
        Module.talvoWaking = Module.talvoAudio.resume().finally(function() {
          Module.talvoWaking = null;
        });
      };
      ['keydown', 'mousedown', 'touchstart'].forEach(function(type) {
        window.addEventListener(type, startAudio, true);
      });
    },

    // Alt+Enter and the page's button toggle the browser's full screen.
    fullScreenSwitch: function(canvas) {
      var toggleFullScreen = function() {
        if (document.fullscreenElement) {
          document.exitFullscreen();
        } else if (document.documentElement.requestFullscreen) {
          document.documentElement.requestFullscreen().catch(function() {});
        }
      };
      window.addEventListener(
        'keydown',
        function(e) {
          if (e.key === 'Enter' && e.altKey && !e.ctrlKey) toggleFullScreen();
        },
        true
      );
      var button = document.getElementById('fullscreen');
      if (button) {
        button.addEventListener('click', function() {
          toggleFullScreen();
          canvas.focus();
        });
      }
    },

    // The signs that the page may be gone without another word: hidden (a tab in the background,
    // a phone's browser put away, which may drop it), or left (closed, reloaded). Left, the page
    // has no time to wait: it keeps the game at once. Hidden, it still lives, and the keep waits
    // its turn behind other tabs and reads what they stored first, as a save does.
    keepWhenHiddenOrLeft: function(backend) {
      var keep = function() {
        _talvo_keep_now(backend);
      };
      var keepInTurn = function() {
        if (!Module.talvoFolder) return keep();
        Module.talvoLock().then(function(release) {
          return Module.talvoPull().then(function() {
            keep();
            release();
          }, release);
        });
      };
      document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') keepInTurn();
      });
      window.addEventListener('pagehide', keep);
    },

    // The folder in the browser's storage. A pull brings in what is stored, every file as stored;
    // a push stores what changed here. Either way a file goes over only when its time differs
    // from the other side's, and a file's time is the millisecond it was written, which two tabs
    // may share: our times are set to 0 before a pull, so that every stored file comes in.
    storedFolder: function() {
      Module.talvoSync = function(populate) {
        return new Promise(function(resolve) {
          FS.syncfs(populate, function(err) {
            if (err) {
              console.error('Talvo: the saved game could not be ' +
                            (populate ? 'read: ' : 'stored: ') + err);
            }
            resolve(err ? 0 : 1);
          });
        });
      };
      Module.talvoPull = function() {
        var dir = Module.talvoFolder;
        FS.readdir(dir).forEach(function(name) {
          var path = dir + '/' + name;
          if (FS.isFile(FS.stat(path).mode)) FS.utime(path, 0, 0);
        });
        return Module.talvoSync(true);
      };
    },

    // One tab of the game at a time reads and changes the stored files, and the other tabs hear
    // of every change stored and bring their folders up to date.
    oneTabAtATime: function() {
      Module.talvoLock = function() {
        if (!navigator.locks) return Promise.resolve(function() {});
        return new Promise(function(held) {
          navigator.locks.request('talvo-files', function() {
            return new Promise(function(release) {
              held(release);
            });
          });
        });
      };
      if (window.BroadcastChannel) {
        Module.talvoChannel = new BroadcastChannel('talvo-files');
        Module.talvoChannel.onmessage = function() {
          Module.talvoLock().then(function(release) {
            return Module.talvoPull().then(release, release);
          });
        };
      }
      Module.talvoStored = function() {
        Module.talvoSyncs++;
        if (Module.talvoChannel) Module.talvoChannel.postMessage('stored');
      };
    },
  },

  // Gets the page ready: sound after the first press, the keyboard kept on the game, full screen,
  // the game kept when the page is hidden or left, the folder in the browser's storage.
  talvo_page_init__deps: ['$talvoPage', '$FS'],
  talvo_page_init: function(backend) {
    Module.talvoWake = null;
    Module.talvoToneEnd = 0; // the end of the tones and rests queued, on the audio clock
    Module.talvoSoundEnd = 0; // the end of the last tone that sounds
    Module.talvoSyncs = 0;
    var canvas = document.getElementById('canvas');
    talvoPage.canvasKeepsKeyboard(canvas);
    talvoPage.audioOnFirstPress();
    talvoPage.fullScreenSwitch(canvas);
    talvoPage.keepWhenHiddenOrLeft(backend);
    talvoPage.storedFolder();
    talvoPage.oneTabAtATime();
  },

  // Mounts the browser's storage at the folder and reads what it holds (1), or 0 when the browser
  // keeps nothing for the page.
  talvo_storage_open__deps: ['$FS', '$IDBFS'],
  talvo_storage_open: function(folder) {
    var path = UTF8ToString(folder);
    return Asyncify.handleAsync(function() {
      try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
      } catch (e) {
        console.error('Talvo: no storage for the saved game: ' + e);
        return Promise.resolve(0);
      }
      Module.talvoFolder = path;
      return Module.talvoSync(true);
    });
  },

  // Stores the folder's changes (1), or 0 when that failed.
  talvo_storage_push: function() {
    return Asyncify.handleAsync(function() {
      return Module.talvoSync(false).then(function(ok) {
        if (ok) Module.talvoStored();
        return ok;
      });
    });
  },

  // Takes the lock of the stored files, then brings the folder up to date.
  talvo_files_begin: function() {
    return Asyncify.handleAsync(function() {
      return Module.talvoLock().then(function(release) {
        Module.talvoRelease = release;
        return Module.talvoPull();
      });
    });
  },

  talvo_files_release: function() {
    var release = Module.talvoRelease;
    Module.talvoRelease = null;
    if (release) release();
  },

  // Stores every file of the folder in one go, started at once: the page may have no time for
  // more (it is being hidden or closed). Nothing when the saved game is being reset.
  talvo_storage_put_now__deps: ['$FS', '$IDBFS', '$MEMFS'],
  talvo_storage_put_now: function() {
    var dir = Module.talvoFolder;
    var db = dir && IDBFS.dbs[dir];
    if (!db || Module.talvoResetting) return;
    try {
      var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var store = tx.objectStore(IDBFS.DB_STORE_NAME);
      FS.readdir(dir).forEach(function(name) {
        var path = dir + '/' + name;
        var stat = FS.stat(path);
        if (!FS.isFile(stat.mode)) return;
        var contents = MEMFS.getFileDataAsTypedArray(FS.lookupPath(path).node);
        store.put({timestamp: stat.mtime, mode: stat.mode, contents: contents}, path);
      });
      tx.oncomplete = function() {
        Module.talvoStored();
      };
      if (tx.commit) tx.commit();
    } catch (e) {
      console.error('Talvo: the saved game could not be stored: ' + e);
    }
  },

  // The game has ended: the page says so.
  talvo_page_ended: function() {
    var note = document.getElementById('ended');
    if (note) note.hidden = false;
  },

  // Sends the screen rectangle of the picture (640 x 350 RGBA in the program's memory) to the
  // canvas.
  talvo_put: function(pixels, x, y, w, h) {
    if (Module.talvoFirstFrameMs == null) Module.talvoFirstFrameMs = performance.now();
    if (!Module.talvoContext) {
      Module.talvoContext = document.getElementById('canvas').getContext('2d', {alpha: false});
    }
    // A view of the program's memory, made each time: the memory may have grown since the last
    // one.
    var memory = new Uint8ClampedArray(HEAPU8.buffer, pixels, 640 * 350 * 4);
    var image = new ImageData(memory, 640, 350);
    Module.talvoContext.putImageData(image, 0, 0, x, y, w, h);
  },

  // Sleeps until the time is up (below 0: for as long as it takes) or an input wakes it.
  talvo_sleep: function(ms) {
    return Asyncify.handleAsync(function() {
      return new Promise(function(resolve) {
        var timer = ms >= 0 ? setTimeout(resolve, ms) : 0;
        Module.talvoWake = function() {
          clearTimeout(timer);
          resolve();
        };
      }).then(function() {
        Module.talvoWake = null;
      });
    });
  },

  // An input came: the sleeping game wakes up (from the browser's event handler, after it
  // returns).
  talvo_wake: function() {
    if (Module.talvoWake) Module.talvoWake();
  },

  // A speaker tone of exactly that length, queued right after the one before on the audio clock.
  // Gives the milliseconds until it has sounded, or -1 when there is no sound: before the first
  // press, when the browser has none, or suspended.
  talvo_tone: function(freq, ms) {
    var ctx = Module.talvoAudio;
    if (!ctx) return -1;
    if (Module.talvoResting) {
      // The tone sounds as soon as the audio runs again, and so do those that come meanwhile.
      Module.talvoResting = false;
      Module.talvoAudioOn();
    } else if (ctx.state !== 'running' && !Module.talvoWaking) {
      return -1;
    }
    var start = Math.max(ctx.currentTime, Module.talvoToneEnd);
    // A sound that fell behind the game (the tab was in the background) catches up at once.
    if (start > ctx.currentTime + 0.25) start = ctx.currentTime;
    var end = start + ms / 1000;
    Module.talvoToneEnd = end;
    if (freq > 0) {
      // else a rest
      var osc = ctx.createOscillator();
      osc.type = 'square';
      osc.frequency.value = freq;
      osc.connect(Module.talvoGain);
      osc.start(start);
      osc.stop(end);
      Module.talvoSoundEnd = end;
    }
    return (end - ctx.currentTime) * 1000;
  },

  // The game waits for the player: once nothing sounds any more, the audio stops running until
  // the next tone (a running audio context works all the time, even on silence).
  talvo_quiet: function() {
    var ctx = Module.talvoAudio;
    if (!ctx) return;
    var rest = function() {
      if (Module.talvoResting) return;
      // Still waking up from the last rest (a tone came): rest again once it runs.
      if (Module.talvoWaking) return Module.talvoWaking.then(rest);
      if (ctx.state !== 'running') return;
      var left = Module.talvoSoundEnd - ctx.currentTime;
      if (left > 0) {
        setTimeout(rest, left * 1000 + 20);
      } else {
        Module.talvoResting = true;
        ctx.suspend();
      }
    };
    rest();
  },

  // A rest of that length after the tones still to sound: the milliseconds until it is over, or
  // -1 when nothing sounds now (no sound at all, or the last tone is over).
  talvo_rest: function(ms) {
    var ctx = Module.talvoAudio;
    if (!ctx || ctx.state !== 'running' || Module.talvoToneEnd <= ctx.currentTime) return -1;
    Module.talvoToneEnd += ms / 1000;
    return (Module.talvoToneEnd - ctx.currentTime) * 1000;
  },

  // Whether the keyboard is on one of the page's own controls (the player tabbed or clicked
  // there): its keys are the control's then.
  talvo_page_control_focused: function() {
    var a = document.activeElement;
    return a && (a.tagName === 'BUTTON' || a.tagName === 'A') ? 1 : 0;
  },
});
