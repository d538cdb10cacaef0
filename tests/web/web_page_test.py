#!/usr/bin/env python3
"""The game's web page in headless Chromium, played with the browser's own mouse and keys.

    tests/web/web_page_test.py SITE BIN [unittest arguments]

SITE is the built page (build-web/site), BIN a native build's bin folder: talvo-headless draws
what each screen should look like (the same game code, its PNG shots), talvo-data reads the files
the page keeps in IndexedDB. The page is served from 127.0.0.1 on a free port; every test has a
browser of its own with an empty profile, so each starts as a first visit.

A screen pixel (x, y) of the 640 x 350 screen is found on the page through the canvas's box: the
canvas is shown at 4:3, letterboxed in the window, each screen pixel a block of page pixels. A
screenshot is read back into a 640 x 350 screen by taking each block's middle pixel, and compared
with the headless shot; the pointer, which the page draws over the picture and the headless shots
leave out, is allowed where it is.

The game takes no click made within half a second of a screen being shown, as a player who looks
before clicking would not notice: every click waits until 0.8 s after the screen it is meant for
was seen.
"""

import base64
import functools
import gzip
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

SCREEN_W, SCREEN_H = 640, 350
# Parts of the screen are lists of boxes: left, top, right, bottom (right and bottom outside).
FULL = [(0, 0, SCREEN_W, SCREEN_H)]
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HERE = os.path.dirname(os.path.abspath(__file__))
SITE = BIN = None  # from the command line
CLICK_GUARD_S = 0.8  # after a screen is seen, before a click on it
SCREEN_TIMEOUT_S = 60  # generous: a loaded machine may take long; a match ends the wait at once


# --- The page's server ----------------------------------------------------------------------------


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the site's files, and /blank.html: an empty page of the same origin, where a test
    reads and writes the game's stored files while no game runs."""

    extensions_map = {
        ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
        ".data": "application/octet-stream", "": "application/octet-stream",
    }

    def do_GET(self):
        if self.path == "/blank.html":
            body = b"<!doctype html><title>blank</title>"
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class Site:
    def __init__(self, folder):
        handler = functools.partial(SiteHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.origin = f"http://127.0.0.1:{self.server.server_port}"
        self.game = self.origin + "/index.html"
        self.blank = self.origin + "/blank.html"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


# --- What the screens should look like: the headless game's shots ------------------------------


def run_headless(script, dat=None, shots=None):
    """Runs talvo-headless on a fresh copy of the game's files (TALVO.DAT replaced by the bytes
    `dat`, if given) with the script `script` (a file name in this folder); returns the shots
    {name: Image}."""
    work = tempfile.mkdtemp(prefix="talvo-web-ref-")
    try:
        game, out = os.path.join(work, "game"), os.path.join(work, "shots")
        os.makedirs(game)
        os.makedirs(out)
        for name in ("TALVO.DAT", "TALVO.SNG"):
            shutil.copy(os.path.join(BIN, name), game)
        if dat is not None:
            with open(os.path.join(game, "TALVO.DAT"), "wb") as f:
                f.write(dat)
        run = subprocess.run(
            [os.path.join(BIN, "talvo-headless"), "--shots", out, game, os.path.join(HERE, script)],
            capture_output=True, text=True, timeout=120,
        )
        if run.returncode != 0:
            raise RuntimeError(f"talvo-headless {script} ended with {run.returncode}: {run.stderr}")
        return {
            name[:-4]: devtools.Image.load(os.path.join(out, name))
            for name in os.listdir(out)
            if name.endswith(".png")
        }
    finally:
        shutil.rmtree(work, ignore_errors=True)


@functools.lru_cache(maxsize=None)
def reference(script):
    """The shots of a script run on the game's shipped files, made once."""
    return run_headless(script)


def talvo_data_dump(data):
    """The records of a TALVO.DAT's bytes, as talvo-data prints them: a list of field lists."""
    with tempfile.NamedTemporaryFile(suffix=".DAT") as f:
        f.write(data)
        f.flush()
        text = subprocess.run(
            [os.path.join(BIN, "talvo-data"), "dump", f.name],
            capture_output=True, text=True, check=True,
        ).stdout
    return [line.split("\t") for line in text.splitlines()]


def talvo_data_build(records):
    """The bytes of a TALVO.DAT made by talvo-data from records like talvo_data_dump's."""
    with tempfile.TemporaryDirectory() as work:
        text, out = os.path.join(work, "dat.txt"), os.path.join(work, "TALVO.DAT")
        with open(text, "w") as f:
            f.write("".join("\t".join(r) + "\n" for r in records))
        subprocess.run([os.path.join(BIN, "talvo-data"), "build", "dat", text, out], check=True)
        with open(out, "rb") as f:
            return f.read()


# --- The pointer ----------------------------------------------------------------------------------


def read_arrow():
    """The pointer's picture from the game's source: rows of '#' (black), '.' (white), ' '."""
    with open(os.path.join(SOURCE, "src", "platform", "pointer_arrow.h")) as f:
        text = f.read()
    body = text[text.index("kArrow[") :]
    return re.findall(r'^\s*"([#. ]*)",', body, re.M)


ARROW = read_arrow()
ARROW_COLOURS = {"#": (0, 0, 0), ".": (255, 255, 255)}


def arrow_explains(shown, diffs):
    """Whether the pixels `diffs` where `shown` differs from the reference are all the pointer's:
    the arrow, drawn with its tip at some place, covers each of them with its own colour, and shows
    whole wherever it falls on the screen."""
    xs = [x for x, _ in diffs]
    ys = [y for _, y in diffs]
    width, height = len(ARROW[0]), len(ARROW)
    for tip_y in range(max(ys) - height + 1, min(ys) + 1):
        for tip_x in range(max(xs) - width + 1, min(xs) + 1):
            if all(
                0 <= x - tip_x < width and 0 <= y - tip_y < height
                and ARROW[y - tip_y][x - tip_x] != " "
                for x, y in diffs
            ) and all(
                shown.pixel(tip_x + c, tip_y + r) == ARROW_COLOURS[ch]
                for r, row in enumerate(ARROW)
                for c, ch in enumerate(row)
                if ch != " " and 0 <= tip_x + c < SCREEN_W and 0 <= tip_y + r < SCREEN_H
            ):
                return True
    return False


def differences(shown, expected, part):
    """The screen pixels of `part` where two 640 x 350 screens differ."""
    diffs = []
    for left, top, right, bottom in part:
        for y in range(top, bottom):
            a = shown.rgb[(y * SCREEN_W + left) * 3 : (y * SCREEN_W + right) * 3]
            b = expected.rgb[(y * SCREEN_W + left) * 3 : (y * SCREEN_W + right) * 3]
            if a == b:
                continue
            for i in range(0, len(a), 3):
                if a[i : i + 3] != b[i : i + 3]:
                    diffs.append((left + i // 3, y))
    return diffs


def shows(shown, expected, part=FULL):
    """Whether that part of the screen shows what it should, the pointer allowed over it."""
    diffs = differences(shown, expected, part)
    return not diffs or (len(diffs) <= len(ARROW) * len(ARROW[0]) and arrow_explains(shown, diffs))


# --- The canvas on the page ------------------------------------------------------------------------


class Canvas:
    """Where the 640 x 350 screen lies on the page: the canvas's box in CSS pixels."""

    def __init__(self, box):
        self.left, self.top = box["left"], box["top"]
        self.width, self.height = box["width"], box["height"]
        self.sx, self.sy = self.width / SCREEN_W, self.height / SCREEN_H

    def page_pixel(self, x, y):
        """The page pixel that shows screen pixel (x, y): the one nearest its block's middle."""
        return (
            int(self.left + (x + 0.5) * self.sx),
            int(self.top + (y + 0.5) * self.sy),
        )

    def click_point(self, x, y):
        """A whole page pixel that a press lands on as screen pixel (x, y): the page takes the
        press's place on the canvas, in whole CSS pixels, to a screen pixel."""

        def lands(p, origin, scale, want):
            return int((int(p - origin)) / scale) == want

        def pick(origin, scale, want):
            middle = origin + (want + 0.5) * scale
            for p in (round(middle), int(middle), int(middle) + 1, int(middle) - 1):
                if lands(p, origin, scale, want):
                    return p
            return round(middle)

        return pick(self.left, self.sx, x), pick(self.top, self.sy, y)

    def screen_of(self, shot):
        """The screen a page screenshot shows: the middle page pixel of each screen pixel's block."""
        columns = []
        for x in range(SCREEN_W):
            px = self.page_pixel(x, 0)[0] * 3
            columns += (px, px + 1, px + 2)
        take = __import__("operator").itemgetter(*columns)
        rows = []
        for y in range(SCREEN_H):
            py = self.page_pixel(0, y)[1]
            row = shot.rgb[py * shot.width * 3 : (py + 1) * shot.width * 3]
            rows.append(bytes(take(row)))
        return devtools.Image(SCREEN_W, SCREEN_H, b"".join(rows))


# --- The tests' player ----------------------------------------------------------------------------


# Probes set up before the page's first script: every timer and animation-frame callback the page
# runs is counted (a page at rest runs none), and the time of the latest drawing on a canvas kept.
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
})();
"""

# Reads and writes a file the page keeps in IndexedDB (its folder /talvo, in the database "/talvo",
# store FILE_DATA, keyed by path), its contents as base64.
IDB_FUNCTIONS = """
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
        tx.onerror = () => reject(tx.error);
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
        if (!entry || !entry.contents) { done(entry ? {mode: entry.mode} : null); return; }
        let text = '';
        for (const byte of entry.contents) text += String.fromCharCode(byte);
        done({mode: entry.mode, timestamp: entry.timestamp.getTime(), contents: btoa(text)});
      };
    });
  },
  write(path, base64) {
    return this.run('readwrite', (store, done) => {
      const request = store.get(path);
      request.onsuccess = () => {
        const entry = request.result;
        const text = atob(base64);
        const contents = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) contents[i] = text.charCodeAt(i);
        entry.contents = contents;
        entry.timestamp = new Date();
        store.put(entry, path);
        done(true);
      };
    });
  },
};
"""


class PageTest(unittest.TestCase):
    """A test with a browser of its own (a first visit) and the means to play the page."""

    WINDOW = (1000, 600)

    @classmethod
    def setUpClass(cls):
        cls.site = Site(SITE)

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def setUp(self):
        self.browser = devtools.Chromium(*self.WINDOW)
        self.addCleanup(self.browser.close)
        self.page = self.browser.page
        self.page.call("Page.addScriptToEvaluateOnNewDocument", source=PAGE_PROBES)
        self.page.call("Page.addScriptToEvaluateOnNewDocument", source=IDB_FUNCTIONS)
        self.shown_at = 0.0  # when the screen now shown was first seen (time.monotonic())
        self.last_screen = None

    # Looking.

    def canvas(self):
        box = self.page.evaluate("document.getElementById('canvas').getBoundingClientRect().toJSON()")
        return Canvas(box)

    def screen(self):
        """The 640 x 350 screen as the page shows it now."""
        canvas = self.canvas()
        self.last_screen = canvas.screen_of(self.page.screenshot())
        return self.last_screen

    def wait_screen(self, expected, part=FULL, what="the screen", timeout=SCREEN_TIMEOUT_S):
        """Waits until the page shows `expected` (a 640 x 350 Image) in that part of the screen;
        returns the screen then, and counts the time before the next click from now."""

        def matching_screen():
            screen = self.screen()
            return screen if shows(screen, expected, part) else None

        try:
            screen = devtools.wait_until(matching_screen, timeout, interval=0.1, what=what)
        except devtools.DevToolsError:
            self.keep_failure(what, expected)
            raise
        self.shown_at = time.monotonic()
        keep = os.environ.get("TALVO_WEB_SHOTS")
        if keep:
            os.makedirs(keep, exist_ok=True)
            name = re.sub(r"[^a-z0-9]+", "_", f"{self.id().split('.')[-1]} {what}".lower())
            screen.save(os.path.join(keep, name + ".png"))
        return screen

    def keep_failure(self, what, expected):
        """Saves what the page showed and what it should have, for a look at a failure."""
        folder = os.environ.get("TALVO_WEB_SHOTS") or os.path.join(
            tempfile.gettempdir(), "talvo-web-failures"
        )
        os.makedirs(folder, exist_ok=True)
        stem = os.path.join(folder, re.sub(r"[^a-z0-9]+", "_", what.lower()))
        if self.last_screen is not None:
            self.last_screen.save(stem + "-shown.png")
        expected.save(stem + "-expected.png")
        print(f"\n{what}: the screen is in {stem}-shown.png, what it should be in "
              f"{stem}-expected.png", file=sys.stderr)

    # Acting.

    def click(self, x, y):
        """A left click on screen pixel (x, y), no sooner than the game takes it."""
        wait = self.shown_at + CLICK_GUARD_S - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        self.page.mouse_click(*self.canvas().click_point(x, y))

    def press(self, key, ctrl=False):
        self.page.press_key(key, ctrl=ctrl)

    def wait_opening(self):
        """Waits for the opening's first card backs: its green ground, at the top-left corner."""
        devtools.wait_until(
            lambda: self.screen().pixel(1, 1) == (0x55, 0xAA, 0x55), SCREEN_TIMEOUT_S, interval=0.1,
            what="the opening",
        )

    # The files the page keeps.

    def shipped(self, name):
        with open(os.path.join(BIN, name), "rb") as f:
            return f.read()

    def stored(self, name):
        """The contents of a file the page keeps in IndexedDB; None when there is none."""
        entry = self.page.evaluate(f"talvoTestIdb.read('/talvo/{name}')", await_promise=True)
        return None if entry is None else base64.b64decode(entry["contents"])

    def wait_stored_change(self, name, before):
        """Waits until the stored file is there and differs from `before`; returns it."""
        return devtools.wait_until(
            lambda: (lambda data: data if data is not None and data != before else None)(
                self.stored(name)
            ),
            SCREEN_TIMEOUT_S, interval=0.2, what=f"{name} stored anew",
        )

    def menu_of(self, dat):
        """The betting menu as the headless game shows it for this TALVO.DAT (with help off)."""
        records = talvo_data_dump(dat)
        records[0][5] = "1"
        return run_headless("start_help_off.script", dat=talvo_data_build(records))["menu"]

    def open_game(self):
        """Opens the page and waits for the welcome screen; returns it."""
        self.page.navigate(self.site.game)
        return self.wait_screen(reference("deal.script")["welcome"], what="the welcome screen")


class WelcomeTest(PageTest):
    def test_welcome_screen_within_three_seconds_letterboxed_at_four_to_three(self):
        welcome = reference("deal.script")["welcome"]
        self.open_game()
        # The page's own clock: from the start of its loading to the first frame, and to the last
        # drawing before the whole welcome screen was seen.
        first, drawn = self.page.evaluate("[Module.talvoFirstFrameMs, talvoTestLastDrawMs]")
        print(f"\nfirst frame {first} ms, welcome screen complete {drawn:.1f} ms after the page's "
              "start", file=sys.stderr)
        self.assertLessEqual(drawn, 3000, "the welcome screen within 3 s of the page's start")
        self.assertIsNotNone(first, "the page tells when it drew its first frame")
        self.assertLessEqual(first, drawn)

        # Window sizes wider and narrower than 4:3: the canvas fills the height or the width.
        for width, height in ((1000, 600), (700, 900), (1280, 720)):
            with self.subTest(window=(width, height)):
                self.page.call(
                    "Emulation.setDeviceMetricsOverride", width=width, height=height,
                    deviceScaleFactor=1, mobile=False,
                )
                canvas = devtools.wait_until(
                    lambda: self.page.evaluate("[innerWidth, innerHeight]") == [width, height]
                    and self.canvas(), 10, what="the new window size",
                )
                w, h = min(width, height * 4 / 3), min(height, width * 3 / 4)
                self.assertAlmostEqual(canvas.width, w, delta=1)
                self.assertAlmostEqual(canvas.height, h, delta=1)
                self.assertAlmostEqual(canvas.left, (width - w) / 2, delta=1)
                self.assertAlmostEqual(canvas.top, (height - h) / 2, delta=1)
                shot = self.page.screenshot()
                # Known points: the title band, the white board, the black border, a button.
                for (x, y), colour in (
                    ((115, 35), (0xAA, 0xAA, 0x55)),
                    ((150, 310), (0xFF, 0xFF, 0xFF)),
                    ((10, 10), (0, 0, 0)),
                    ((250, 47), (0x00, 0xFF, 0xFF)),
                    ((300, 253), (0xAA, 0xAA, 0x55)),
                ):
                    self.assertEqual(welcome.pixel(x, y), colour, "the reference itself")
                    self.assertEqual(shot.pixel(*canvas.page_pixel(x, y)), colour, (x, y))
                # The bars beside or above the canvas are black.
                if canvas.left >= 2:
                    self.assertEqual(shot.pixel(int(canvas.left) - 2, height // 2), (0, 0, 0))
                if canvas.top >= 2:
                    self.assertEqual(shot.pixel(width // 2, int(canvas.top) - 2), (0, 0, 0))
                # And every pixel of the screen is the headless game's.
                screen = canvas.screen_of(shot)
                self.assertTrue(shows(screen, welcome), "the whole welcome screen")



# The parts of screens that show the draw or the money, where the page's game and the headless one
# need not agree.
MONEY = (470, 160, 580, 178)  # "You Have $..." on the betting menu
# The results: the title, the table's heading, the banner's left end (the rest shows the draw).
RESULTS_FIXED = [(0, 0, 640, 112), (100, 112, 132, 165)]


def outside(box):
    """The screen around a box."""
    left, top, right, bottom = box
    return [(0, 0, 640, top), (0, bottom, 640, 350), (0, top, left, bottom), (right, top, 640, bottom)]


class DealTest(PageTest):
    def test_a_deal_with_mouse_and_keys_and_the_stored_bankroll_is_the_one_shown(self):
        shots = reference("deal.script")
        self.open_game()
        self.click(322, 253)  # "Play Game"
        self.wait_screen(shots["opening_help"], what="the opening's help")
        self.press("Escape")
        self.wait_opening()
        self.press("Escape")
        self.wait_screen(shots["menu_help"], what="the betting menu's help")
        self.press("Escape")
        self.wait_screen(shots["menu"], what="the betting menu")
        self.click(203, 62)  # "$.25"
        self.wait_screen(shots["wager_help"], what="the help on the tickets")
        self.press("Escape")
        self.wait_screen(shots["wager_chosen"], what="the menu with the wager chosen")
        self.click(305, 62)  # "1 Ticket"
        self.wait_screen(shots["picker_help"], what="the picker's help")
        self.press("Escape")
        self.wait_screen(shots["picker"], what="the card picker")
        for x, y in ((80, 25), (161, 39), (242, 53), (323, 67)):  # 2 of hearts .. 5 of spades
            self.click(x, y)
        self.wait_screen(shots["picked"], what="a card of each suit picked")
        # Its completion button: the browser keeps Ctrl+T for a new tab and never gives it to a page.
        self.click(525, 110)
        self.wait_screen(shots["results"], RESULTS_FIXED, what="the results")
        self.click(243, 148)  # the banner
        menu = self.wait_screen(shots["menu_after"], outside(MONEY), what="the menu after the deal")
        self.click(305, 182)  # "Quit"

        # The bankroll Quit stored: $100.00 less the ticket's $.25, plus what it won (one to four
        # suits matched pay 1, 5, 50 or 5000 times the wager, times 5 for a single ticket).
        dat = self.wait_stored_change("TALVO.DAT", self.shipped("TALVO.DAT"))
        record = talvo_data_dump(dat)[0]
        print(f"\nstored after the deal: {record}", file=sys.stderr)
        self.assertIn(float(record[3]), [99.75 + 0.25 * 5 * k for k in (0, 1, 5, 50, 5000)])
        # ... and it is the one the menu showed: the headless game shows it in the same pixels.
        self.assertTrue(
            shows(menu, self.menu_of(dat), [MONEY]), "the bankroll shown is the one stored"
        )


class IdleTest(PageTest):
    def test_the_betting_menu_at_rest_does_no_work(self):
        shots = reference("deal.script")
        self.open_game()
        self.click(322, 253)
        self.wait_screen(shots["opening_help"], what="the opening's help")
        self.press("Escape")
        self.wait_opening()
        self.press("Escape")
        self.wait_screen(shots["menu_help"], what="the betting menu's help")
        self.press("Escape")
        self.wait_screen(shots["menu"], what="the betting menu")
        time.sleep(1)  # the last drawing and the screenshots' own work settle

        self.page.call("Performance.enable", timeMetrics="threadTicks")
        renderers = self.browser.renderer_pids()

        def sample():
            metrics = self.page.call("Performance.getMetrics")["metrics"]
            values = {m["name"]: m["value"] for m in metrics}
            callbacks = self.page.evaluate("Object.assign({}, talvoTestCallbacks)")
            cpu = sum(devtools.cpu_seconds(pid) for pid in renderers)
            return time.monotonic(), values, callbacks, cpu

        t0, m0, c0, cpu0 = sample()
        time.sleep(10)
        t1, m1, c1, cpu1 = sample()
        seconds = t1 - t0
        task = m1["TaskDuration"] - m0["TaskDuration"]
        script = m1["ScriptDuration"] - m0["ScriptDuration"]
        callbacks = {k: c1[k] - c0[k] for k in c0}
        print(
            f"\nidle betting menu over {seconds:.1f} s: renderer CPU {cpu1 - cpu0:.3f} s "
            f"({100 * (cpu1 - cpu0) / seconds:.2f}% of a core, all its threads), main-thread tasks "
            f"{task * 1000:.1f} ms ({100 * task / seconds:.2f}%), script {script * 1000:.1f} ms, "
            f"timer and frame callbacks {callbacks}",
            file=sys.stderr,
        )
        # At rest the page waits for an input and nothing else: no timer, no animation frame, and
        # all but no time in tasks. A busy loop or a timer ticking would run hundreds.
        self.assertLessEqual(sum(callbacks.values()), 5, callbacks)
        self.assertLess(script, 0.05 * seconds, "no script runs at rest")


def main():
    global SITE, BIN
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    SITE, BIN = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
