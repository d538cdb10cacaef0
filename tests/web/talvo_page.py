"""The game's web page as the browser tests see it: the server of the built page, what each screen
should look like (the headless game's shots), where the 640 x 350 screen lies on the page, and a
Player who looks at the page and clicks and types on it.

A screen pixel (x, y) is found on the page through the canvas's box: the canvas is shown at 4:3,
letterboxed in the window, each screen pixel a block of page pixels. A screenshot is read back into
a 640 x 350 screen by taking each block's middle pixel, and compared with the headless shot; the
pointer, which the page draws over the picture and the headless shots leave out, is allowed
wherever it is.

The game takes no press (a click, or a key that chooses) made before a screen was shown, nor the
second press of a double press on the screen before: the Player clicks and presses keys no sooner
than 0.8 s after it saw the screen, as a player who looks before clicking does.
"""

import base64
import functools
import http.server
import operator
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import devtools

SCREEN_W, SCREEN_H = 640, 350
# A part of the screen is a list of boxes: left, top, right, bottom (right and bottom outside).
FULL = [(0, 0, SCREEN_W, SCREEN_H)]
CLICK_GUARD_S = 0.8  # after a screen is seen, before a click on it
WAIT_S = 60  # generous, for a loaded machine: a wait ends as soon as what it waits for is there

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
BIN = None  # a native build's bin folder: talvo-headless, talvo-data, the shipped data files


def outside(box):
    """The screen around a box."""
    left, top, right, bottom = box
    return [
        (0, 0, SCREEN_W, top), (0, bottom, SCREEN_W, SCREEN_H),
        (0, top, left, bottom), (right, top, SCREEN_W, bottom),
    ]


# --- The page's server ----------------------------------------------------------------------------


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the site's files, and /blank.html: an empty page of the same origin, where a test
    reads and writes the game's stored files while no game runs."""

    extensions_map = {
        ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
        ".data": "application/octet-stream", "": "application/octet-stream",
    }

    def do_GET(self):
        if self.path != "/blank.html":
            super().do_GET()
            return
        body = b"<!doctype html><title>blank</title>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class Site:
    """The built page served on 127.0.0.1, on a free port."""

    def __init__(self, folder):
        handler = functools.partial(SiteHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        origin = f"http://127.0.0.1:{self.server.server_port}"
        self.game = origin + "/index.html"
        self.blank = origin + "/blank.html"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


# --- The headless game: what the screens should look like, the data files as text -----------------


def shipped(name):
    """A data file as the game ships it."""
    with open(os.path.join(BIN, name), "rb") as f:
        return f.read()


def run_headless(script, dat=None):
    """Runs talvo-headless with a script of this folder on a fresh copy of the game's files, its
    TALVO.DAT replaced by the bytes `dat` if given; returns its shots, {name: Image}."""
    work = tempfile.mkdtemp(prefix="talvo-web-headless-")
    try:
        game, shots = os.path.join(work, "game"), os.path.join(work, "shots")
        os.makedirs(game)
        os.makedirs(shots)
        for name in ("TALVO.DAT", "TALVO.SNG"):
            shutil.copy(os.path.join(BIN, name), game)
        if dat is not None:
            with open(os.path.join(game, "TALVO.DAT"), "wb") as f:
                f.write(dat)
        run = subprocess.run(
            [os.path.join(BIN, "talvo-headless"), "--shots", shots, game,
             os.path.join(HERE, script)],
            capture_output=True, text=True, timeout=120,
        )
        if run.returncode != 0:
            raise RuntimeError(f"talvo-headless {script} ended with {run.returncode}: {run.stderr}")
        return {
            name[: -len(".png")]: devtools.Image.load(os.path.join(shots, name))
            for name in os.listdir(shots)
            if name.endswith(".png")
        }
    finally:
        shutil.rmtree(work, ignore_errors=True)


@functools.lru_cache(maxsize=None)
def reference(script):
    """The shots of a script run on the shipped files, made once."""
    return run_headless(script)


def talvo_data(*args, data=None):
    """Runs talvo-data; with `data`, on a temporary file of those bytes in the place of FILE."""
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "TALVO.DAT")
        if data is not None:
            with open(path, "wb") as f:
                f.write(data)
        args = [path if a == "FILE" else a for a in args]
        return subprocess.run(
            [os.path.join(BIN, "talvo-data"), *args], capture_output=True, text=True
        )


def records(dat):
    """The records of a TALVO.DAT, as talvo-data dumps them: lists of fields (the number, the
    scheme's name, its colours, then record 1's bankroll, sound and help; 0 is on, 1 off)."""
    run = talvo_data("dump", "FILE", data=dat)
    if run.returncode != 0:
        raise ValueError(f"talvo-data cannot read the file: {run.stderr.strip()}")
    return [line.split("\t") for line in run.stdout.splitlines()]


def build_dat(recs):
    """A TALVO.DAT made by talvo-data from records as records() gives them."""
    with tempfile.TemporaryDirectory() as work:
        text, out = os.path.join(work, "dat.txt"), os.path.join(work, "TALVO.DAT")
        with open(text, "w") as f:
            f.write("".join("\t".join(r) + "\n" for r in recs))
        subprocess.run(
            [os.path.join(BIN, "talvo-data"), "build", "dat", text, out],
            check=True, capture_output=True,
        )
        with open(out, "rb") as f:
            return f.read()


def screens_of_file(dat):
    """The welcome screen and the betting menu as the headless game shows them for that
    TALVO.DAT (help switched off in a copy, so that no tip covers them)."""
    recs = records(dat)
    recs[0][5] = "1"
    return run_headless("start_help_off.script", dat=build_dat(recs))


# --- Comparing screens, the pointer allowed -------------------------------------------------------


def read_arrow():
    """The pointer's picture from the game's source: rows of '#' (black), '.' (white), ' '."""
    with open(os.path.join(SOURCE, "src", "platform", "pointer_arrow.h")) as f:
        text = f.read()
    return re.findall(r'^\s*"([#. ]*)",', text[text.index("kArrow[") :], re.M)


ARROW = read_arrow()
ARROW_COLOURS = {"#": (0, 0, 0), ".": (255, 255, 255)}


def arrow_explains(shown, diffs):
    """Whether the pixels `diffs`, where `shown` differs from what it should show, are the
    pointer's: the arrow, with its tip at some place, covers each of them, and shows whole there
    in its own colours."""
    height, width = len(ARROW), len(ARROW[0])
    xs, ys = [x for x, _ in diffs], [y for _, y in diffs]
    if max(xs) - min(xs) >= width or max(ys) - min(ys) >= height:
        return False
    for tip_y in range(max(ys) - height + 1, min(ys) + 1):
        for tip_x in range(max(xs) - width + 1, min(xs) + 1):
            covered = all(ARROW[y - tip_y][x - tip_x] != " " for x, y in diffs)
            if covered and all(
                shown.pixel(tip_x + c, tip_y + r) == ARROW_COLOURS[ch]
                for r, row in enumerate(ARROW)
                for c, ch in enumerate(row)
                if ch != " " and 0 <= tip_x + c < SCREEN_W and 0 <= tip_y + r < SCREEN_H
            ):
                return True
    return False


def differences(shown, expected, part):
    """The screen pixels of that part where two 640 x 350 screens differ."""
    diffs = []
    for left, top, right, bottom in part:
        for y in range(top, bottom):
            a = shown.rgb[(y * SCREEN_W + left) * 3 : (y * SCREEN_W + right) * 3]
            b = expected.rgb[(y * SCREEN_W + left) * 3 : (y * SCREEN_W + right) * 3]
            if a != b:
                diffs += [
                    (left + i // 3, y) for i in range(0, len(a), 3) if a[i : i + 3] != b[i : i + 3]
                ]
    return diffs


def shows(shown, expected, part=FULL):
    """Whether that part of the screen `shown` shows `expected`, the pointer allowed over it."""
    diffs = differences(shown, expected, part)
    return not diffs or arrow_explains(shown, diffs)


# --- The canvas on the page -----------------------------------------------------------------------


class Canvas:
    """Where the 640 x 350 screen lies on the page: the canvas's box, in CSS pixels. The browser
    draws the canvas on whole pixels, its edges rounded to the nearest ones."""

    def __init__(self, box):
        self.left, self.top = box["left"], box["top"]
        self.width, self.height = box["width"], box["height"]
        self.sx, self.sy = self.width / SCREEN_W, self.height / SCREEN_H

        def snap(v):
            return int(v + 0.5)

        self.shown_left, self.shown_top = snap(self.left), snap(self.top)
        self.shown_sx = (snap(self.left + self.width) - self.shown_left) / SCREEN_W
        self.shown_sy = (snap(self.top + self.height) - self.shown_top) / SCREEN_H

    def page_pixel(self, x, y):
        """The page pixel that shows screen pixel (x, y): the one at its block's middle."""
        return (
            int(self.shown_left + (x + 0.5) * self.shown_sx),
            int(self.shown_top + (y + 0.5) * self.shown_sy),
        )

    def click_point(self, x, y):
        """A page pixel where a press lands on screen pixel (x, y): the page takes the press's
        place on the canvas, in whole CSS pixels, to the screen pixel there."""

        def pick(origin, scale, want):
            middle = origin + (want + 0.5) * scale
            for p in (round(middle), int(middle), int(middle) + 1, int(middle) - 1):
                if int(int(p - origin) / scale) == want:
                    return p
            return round(middle)

        return pick(self.left, self.sx, x), pick(self.top, self.sy, y)

    def screen_of(self, shot):
        """The screen a page screenshot shows: the middle page pixel of each screen pixel."""
        columns = []
        for x in range(SCREEN_W):
            px = self.page_pixel(x, 0)[0] * 3
            columns += (px, px + 1, px + 2)
        take = operator.itemgetter(*columns)
        stride = shot.width * 3
        rows = []
        for y in range(SCREEN_H):
            py = self.page_pixel(0, y)[1]
            rows.append(bytes(take(shot.rgb[py * stride : (py + 1) * stride])))
        return devtools.Image(SCREEN_W, SCREEN_H, b"".join(rows))


# --- The player -----------------------------------------------------------------------------------


# Probes set up before the page's first script: the time of the latest drawing on a canvas, every
# timer and animation-frame callback the page runs (a page at rest runs none), and every audio
# context it makes.
PAGE_PROBES = """
(() => {
  window.talvoTestLastDrawMs = null;
  const putImageData = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    window.talvoTestLastDrawMs = performance.now();
    return putImageData.apply(this, args);
  };
  const counts = window.talvoTestCallbacks = {timeout: 0, interval: 0, frame: 0};
  const wrap = (name, kind) => {
    const original = window[name];
    window[name] = function(callback, ...rest) {
      if (typeof callback != 'function') return original.call(window, callback, ...rest);
      return original.call(window, function(...args) {
        counts[kind]++;
        return callback.apply(this, args);
      }, ...rest);
    };
  };
  wrap('setTimeout', 'timeout');
  wrap('setInterval', 'interval');
  wrap('requestAnimationFrame', 'frame');
  window.talvoTestAudio = [];
  const Audio = window.AudioContext;
  window.AudioContext = class extends Audio {
    constructor(...args) {
      super(...args);
      talvoTestAudio.push(this);
    }
  };
  if (window.webkitAudioContext) window.webkitAudioContext = window.AudioContext;
})();
"""

# Reads and writes a file the page keeps in IndexedDB (the database "/talvo", its store FILE_DATA,
# keyed by path: {timestamp, mode, contents}), the contents as base64 (whatever typed array holds
# them: Emscripten's storage may keep them as signed bytes).
STORED_FILES = """
window.talvoTestIdb = {
  open() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open('/talvo');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  },
  async run(mode, work) {
    const db = await this.open();
    try {
      if (!db.objectStoreNames.contains('FILE_DATA')) return null;
      return await new Promise((resolve, reject) => {
        const tx = db.transaction('FILE_DATA', mode);
        let out = null;
        work(tx.objectStore('FILE_DATA'), value => { out = value; });
        tx.oncomplete = () => resolve(out);
        tx.onabort = () => reject(tx.error || new Error('the transaction was aborted'));
      });
    } finally {
      db.close();
    }
  },
  read(path) {
    return this.run('readonly', (store, done) => {
      const request = store.get(path);
      request.onsuccess = () => {
        const entry = request.result;
        if (!entry) return;
        const c = entry.contents;
        const bytes = c ? new Uint8Array(c.buffer, c.byteOffset, c.byteLength) : [];
        let text = '';
        for (const byte of bytes) text += String.fromCharCode(byte);
        done({mode: entry.mode, timestamp: String(entry.timestamp),
              timestamp_ms: entry.timestamp.getTime(), contents: btoa(text)});
      };
    });
  },
  write(path, base64) {
    return this.run('readwrite', (store, done) => {
      const request = store.get(path);
      request.onsuccess = () => {
        const entry = request.result;
        const text = atob(base64);
        entry.contents = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) entry.contents[i] = text.charCodeAt(i);
        entry.timestamp = new Date();
        store.put(entry, path);
        done(true);
      };
    });
  },
};
"""


class Player:
    """A browser of its own (an empty profile: a first visit) on the page, and a player's eyes
    and hands on it; or, `beside` another Player, a second tab of that player's browser, in a
    window of its own (both tabs shown at once, as two windows side by side), on the same profile.
    `name` names the screens kept for a look (TALVO_WEB_SHOTS=FOLDER keeps every screen waited
    for; a failed wait keeps what was shown and what should have been)."""

    def __init__(self, site, name, window=(1000, 600), beside=None):
        self.site = site
        self.name = name
        self.owns_browser = beside is None
        if self.owns_browser:
            self.browser = devtools.Chromium(*window)
            self.page = self.browser.page
        else:
            self.browser = beside.browser
            self.page = self.browser.open_window(*window)
        for source in (PAGE_PROBES, STORED_FILES):
            self.page.call("Page.addScriptToEvaluateOnNewDocument", source=source)
        self.shown_at = 0.0  # when the screen shown now was seen (time.monotonic())
        self.last_screen = None

    def close(self):
        """Ends the browser, or for a second tab its session only (the browser ends with the
        first Player's close)."""
        if self.owns_browser:
            self.browser.close()
        else:
            try:
                self.page.close()
            except OSError:
                pass

    # Looking.

    def canvas(self):
        return Canvas(
            self.page.evaluate("document.getElementById('canvas').getBoundingClientRect().toJSON()")
        )

    def screen(self):
        """The 640 x 350 screen as the page shows it now."""
        canvas = self.canvas()
        self.last_screen = canvas.screen_of(self.page.screenshot())
        return self.last_screen

    def wait_screen(self, expected, part=FULL, what="the screen", timeout=WAIT_S):
        """Waits until that part of the page's screen shows `expected` (a 640 x 350 Image);
        returns the screen, and counts the time before the next click from now."""

        def matching():
            screen = self.screen()
            return screen if shows(screen, expected, part) else None

        try:
            screen = devtools.wait_until(matching, timeout, interval=0.1, what=what)
        except devtools.DevToolsError:
            self.keep(what, self.last_screen, expected)
            raise
        self.shown_at = time.monotonic()
        if os.environ.get("TALVO_WEB_SHOTS"):
            self.keep(what, screen)
        return screen

    def wait_opening(self):
        """Waits for the opening: its ground in the place of the welcome screen's black border."""
        devtools.wait_until(
            lambda: self.screen().pixel(1, 1) != (0, 0, 0), WAIT_S, interval=0.1, what="the opening"
        )
        self.shown_at = time.monotonic()

    def keep(self, what, shown, expected=None):
        """Saves a screen for a look: in TALVO_WEB_SHOTS, or for a failure in a folder of the
        system's temporary one."""
        folder = os.environ.get("TALVO_WEB_SHOTS") or os.path.join(
            tempfile.gettempdir(), "talvo-web-failures"
        )
        os.makedirs(folder, exist_ok=True)
        stem = os.path.join(folder, re.sub(r"[^a-z0-9]+", "_", f"{self.name} {what}".lower()))
        if shown is not None:
            shown.save(stem + ".png")
        if expected is not None:
            expected.save(stem + "-expected.png")
            print(f"\n{what}: the page showed {stem}.png, it should show {stem}-expected.png",
                  file=sys.stderr)

    # Acting.

    def click(self, x, y):
        """A left click on screen pixel (x, y), no sooner than the game takes it."""
        time.sleep(max(0.0, self.shown_at + CLICK_GUARD_S - time.monotonic()))
        self.page.mouse_click(*self.canvas().click_point(x, y))

    def tap(self, x, y):
        """A tap on screen pixel (x, y), no sooner than the game takes it."""
        time.sleep(max(0.0, self.shown_at + CLICK_GUARD_S - time.monotonic()))
        self.page.tap(*self.canvas().click_point(x, y))

    def press(self, key, ctrl=False, alt=False):
        """A key pressed on the screen seen last, no sooner than the game takes it: a key that
        chooses is a press, and the second press of a double press goes the way of a click's."""
        time.sleep(max(0.0, self.shown_at + CLICK_GUARD_S - time.monotonic()))
        self.page.press_key(key, ctrl=ctrl, alt=alt)

    def open_game(self, url=None):
        """Opens the page and waits for the welcome screen of the shipped files."""
        self.page.navigate(url or self.site.game)
        return self.wait_screen(reference("deal.script")["welcome"], what="the welcome screen")

    def first_start_to_menu(self):
        """A first visit, help on as the game ships, to the betting menu: "Play Game", Esc on the
        opening's help and again on the opening, Esc on the menu's help."""
        self.open_game()
        return self.welcome_to_menu()

    def welcome_to_menu(self):
        """From the welcome screen of the shipped files to the betting menu, as
        first_start_to_menu."""
        shots = reference("deal.script")
        self.click(322, 253)  # "Play Game"
        self.wait_screen(shots["opening_help"], what="the opening's help")
        self.press("Escape")
        self.wait_opening()
        self.press("Escape")
        self.wait_screen(shots["menu_help"], what="the betting menu's help")
        self.press("Escape")
        return self.wait_screen(shots["menu"], what="the betting menu")

    # The files the page keeps.

    def stored_entry(self, name):
        """A file of the page's folder as IndexedDB holds it: {mode, timestamp (as text),
        timestamp_ms (since 1970), contents (bytes)}, or None."""
        entry = self.page.evaluate(f"talvoTestIdb.read('/talvo/{name}')", await_promise=True)
        if entry is not None:
            entry["contents"] = base64.b64decode(entry["contents"])
        return entry

    def in_folder(self, name):
        """A file of the game's folder as the page has it in memory now (what the game reads and
        changes), or None."""
        data = self.page.evaluate(
            f"""(() => {{
              const path = '/talvo/{name}';
              if (!FS.analyzePath(path).exists) return null;
              let text = '';
              for (const byte of FS.readFile(path)) text += String.fromCharCode(byte);
              return btoa(text);
            }})()"""
        )
        return None if data is None else base64.b64decode(data)

    def stored(self, name):
        entry = self.stored_entry(name)
        return None if entry is None else entry["contents"]

    def store(self, name, data):
        """Replaces a stored file's contents (the entry must be there)."""
        self.page.evaluate(
            f"talvoTestIdb.write('/talvo/{name}', '{base64.b64encode(data).decode()}')",
            await_promise=True,
        )

    def wait_stored(self, name, what, condition=lambda data: True):
        """Waits until the stored file is there and condition(contents) holds; returns it."""

        def ready():
            data = self.stored(name)
            return data if data is not None and condition(data) else None

        return devtools.wait_until(ready, WAIT_S, interval=0.2, what=what)
