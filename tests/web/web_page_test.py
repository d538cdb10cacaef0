#!/usr/bin/env python3
"""The game's web page in headless Chromium, played with the browser's own mouse and keys.

    tests/web/web_page_test.py SITE BIN [unittest arguments]

SITE is the built page (build-web/site), BIN a native build's bin folder: talvo-headless shows
what each screen should look like (the same game code, the same inputs: the .script files of this
folder), talvo-data reads the files the page keeps in IndexedDB. The page is served from 127.0.0.1
on a free port; each test has a browser of its own with an empty profile: a first visit.
Before the tests, the page's weight is printed; the tests print the first frame's time and the
idle CPU. TALVO_WEB_SHOTS=FOLDER keeps every screen the tests waited for.
"""

import gzip
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
import talvo_page  # noqa: E402
from talvo_page import Player, outside, records, reference, shows  # noqa: E402

SITE = None  # the built page's folder, from the command line
server = None


def setUpModule():
    global server
    server = talvo_page.Site(SITE)


def tearDownModule():
    server.close()


# The parts of screens that show the draw or the money, where the page's game and the headless
# one need not agree.
MONEY = (470, 160, 580, 178)  # "You Have $..." on the betting menu
RESULTS_FIXED = [(0, 0, 640, 112), (100, 112, 132, 165)]  # the title, the table's heading and the
# banner's left end: the rest shows the draw

# What one ticket of $.25 can leave of the shipped $100.00: none to four suits matched pay 0, 1, 5,
# 50 or 5000 times the wager, times 5 for a single ticket.
ONE_QUARTER_TICKET = [99.75 + 0.25 * 5 * k for k in (0, 1, 5, 50, 5000)]


class PageTest(unittest.TestCase):
    """A test with a Player of its own: a fresh browser, so a first visit."""

    def setUp(self):
        self.player = Player(server, self.id().split(".")[-1])
        self.addCleanup(self.player.close)

    def tearDown(self):
        self.assertEqual(self.player.page.console_errors(), [], "errors the page reported")

    def play_a_deal(self, shots):
        """From the betting menu: "$.25", "1 Ticket", the 2 of hearts, the 3 of clubs, the 4 of
        diamonds and the 5 of spades, the ticket completed with Alt+T (the browser keeps Ctrl+T for
        a new tab and never gives it to a page), the results, the banner; returns the menu then.
        With help on, the tips on the tickets and on the picker come on the way, closed with Esc."""
        p = self.player
        p.click(203, 62)  # "$.25"
        if "wager_help" in shots:
            p.wait_screen(shots["wager_help"], what="the help on the tickets")
            p.press("Escape")
            p.wait_screen(shots["wager_chosen"], what="the menu with the wager chosen")
        p.click(305, 62)  # "1 Ticket"
        if "picker_help" in shots:
            p.wait_screen(shots["picker_help"], what="the picker's help")
            p.press("Escape")
        p.wait_screen(shots["picker"], what="the card picker")
        for x, y in ((80, 25), (161, 39), (242, 53), (323, 67)):
            p.click(x, y)
        p.wait_screen(shots["picked"], what="a card of each suit picked")
        p.press("t", alt=True)  # the picker's Ctrl+T
        p.wait_screen(shots["results"], RESULTS_FIXED, what="the results")
        p.click(243, 148)  # the banner
        return p.wait_screen(shots["menu_after"], outside(MONEY), what="the menu after the deal")


class WelcomeTest(PageTest):
    def test_the_welcome_screen_comes_within_three_seconds_at_four_to_three(self):
        p = self.player
        welcome = reference("deal.script")["welcome"]
        p.open_game()
        # The page's own clock, from the start of its loading: its first frame, and the last
        # drawing before the whole welcome screen was seen.
        first, drawn = p.page.evaluate("[Module.talvoFirstFrameMs, talvoTestLastDrawMs]")
        print(f"\nfirst frame at {first} ms, the welcome screen whole at {drawn:.1f} ms",
              file=sys.stderr)
        self.assertLessEqual(drawn, 3000, "the welcome screen within 3 s of the page's start")

        # Windows wider and narrower than 4:3: the canvas, at 4:3, fills the width or the height
        # above the page's bar of controls, centred with the bar under it.
        for width, height in ((1000, 600), (700, 900), (1280, 720)):
            with self.subTest(window=(width, height)):
                p.page.call(
                    "Emulation.setDeviceMetricsOverride", width=width, height=height,
                    deviceScaleFactor=1, mobile=False,
                )
                devtools.wait_until(
                    lambda: p.page.evaluate("[innerWidth, innerHeight]") == [width, height], 10,
                    what="the new window size",
                )
                canvas = p.canvas()
                bar = p.page.evaluate(
                    "document.getElementById('controls').getBoundingClientRect().height"
                )
                w, h = min(width, (height - bar) * 4 / 3), min(height - bar, width * 3 / 4)
                self.assertAlmostEqual(canvas.width, w, delta=1)
                self.assertAlmostEqual(canvas.height, h, delta=1)
                self.assertAlmostEqual(canvas.left, (width - w) / 2, delta=1)
                self.assertAlmostEqual(canvas.top, (height - h - bar) / 2, delta=1)
                shot = p.page.screenshot()
                # Known points: the title band, its cyan letters, the white board, the black
                # border, a button's face.
                for (x, y), colour in (
                    ((115, 35), (0xAA, 0xAA, 0x55)),
                    ((250, 47), (0x00, 0xFF, 0xFF)),
                    ((150, 310), (0xFF, 0xFF, 0xFF)),
                    ((10, 10), (0, 0, 0)),
                    ((300, 253), (0xAA, 0xAA, 0x55)),
                ):
                    self.assertEqual(welcome.pixel(x, y), colour, "the headless shot")
                    self.assertEqual(shot.pixel(*canvas.page_pixel(x, y)), colour, (x, y))
                # The bars beside or above the canvas are the page's black.
                if canvas.left >= 2:
                    self.assertEqual(shot.pixel(int(canvas.left) - 2, height // 2), (0, 0, 0))
                if canvas.top >= 2:
                    self.assertEqual(shot.pixel(width // 2, int(canvas.top) - 2), (0, 0, 0))
                # And every pixel of the screen is the headless game's.
                self.assertTrue(shows(canvas.screen_of(shot), welcome), "the whole welcome screen")

        self.assertIsNotNone(first, "the page tells when it drew its first frame")
        self.assertLessEqual(first, drawn)


class DealTest(PageTest):
    def test_a_deal_with_mouse_and_keys_and_the_bankroll_stored_is_the_one_shown(self):
        p = self.player
        shots = reference("deal.script")
        p.first_start_to_menu()
        menu = self.play_a_deal(shots)
        shipped = talvo_page.shipped("TALVO.DAT")
        # The deal's payout was stored as it was paid, before any Quit.
        paid = p.wait_stored("TALVO.DAT", "TALVO.DAT stored after the deal", lambda d: d != shipped)
        self.assertIn(float(records(paid)[0][3]), ONE_QUARTER_TICKET)
        quit_at = time.time()
        p.click(305, 182)  # "Quit"

        def stored_at_quit():
            entry = p.stored_entry("TALVO.DAT")
            return entry if entry and entry["timestamp_ms"] / 1000 >= quit_at - 1 else None

        entry = devtools.wait_until(stored_at_quit, talvo_page.WAIT_S, interval=0.2,
                                    what="TALVO.DAT stored at Quit")
        dat = entry["contents"]
        # Stored with the time of the save, as a file on a disk keeps it (the game no longer
        # gives its files an old date at Quit).
        saved_at = entry["timestamp_ms"] / 1000
        self.assertGreaterEqual(saved_at, quit_at - 1)
        self.assertLessEqual(saved_at, time.time() + 1)
        record = records(dat)[0]
        print(f"\nrecord 1 stored at Quit: {record}", file=sys.stderr)
        self.assertIn(float(record[3]), ONE_QUARTER_TICKET)
        self.assertEqual(record[4:], ["0", "0"], "sound and help on, as they were")
        # The menu showed the bankroll stored: the headless game shows it in the same pixels.
        stored_menu = talvo_page.screens_of_file(dat)["menu"]
        self.assertTrue(shows(menu, stored_menu, [MONEY]), "the bankroll shown is the one stored")


    def test_enter_twice_on_the_results_chooses_nothing_on_the_menu(self):
        p = self.player
        shots = reference("double_enter.script")
        p.first_start_to_menu()
        p.click(203, 62)  # "$.25", its help, "1 Ticket", the picker's help
        p.wait_screen(shots["wager_help"], what="the help on the tickets")
        p.press("Escape")
        p.wait_screen(shots["wager_chosen"], what="the menu with the wager chosen")
        p.click(305, 62)
        p.wait_screen(shots["picker_help"], what="the picker's help")
        p.press("Escape")
        p.wait_screen(shots["picker"], what="the card picker")
        for x, y in ((80, 25), (161, 39), (242, 53), (323, 67)):
            p.click(x, y)
        p.wait_screen(shots["picked"], what="a card of each suit picked")
        p.press("t", alt=True)
        p.wait_screen(shots["results"], RESULTS_FIXED, what="the results")
        # The banner has the pointer on it: Enter chooses it, and again 150 ms later.
        p.press("Enter")
        time.sleep(0.15)
        p.page.press_key("Enter")
        time.sleep(1)
        p.click(305, 62)  # "1 Ticket"
        p.wait_screen(shots["one_ticket"], outside(MONEY), what="only \"1 Ticket\" chosen")
        p.click(305, 182)  # "Quit": with no wager chosen, nothing was bought
        shipped = talvo_page.shipped("TALVO.DAT")
        dat = p.wait_stored("TALVO.DAT", "TALVO.DAT stored at Quit", lambda d: d != shipped)
        self.assertIn(float(records(dat)[0][3]), ONE_QUARTER_TICKET, "one ticket bought")


class ReloadTest(PageTest):
    def test_the_bankroll_the_settings_and_a_saved_scheme_outlast_a_reload(self):
        p = self.player
        shots = reference("saved_settings.script")
        p.open_game()
        p.press("s")
        p.wait_screen(shots["sound_off"], what="Sound Off")
        p.press("h")
        p.wait_screen(shots["help_off"], what="Help Off")
        p.press("p")  # "Play Game"
        p.wait_opening()
        p.press("Escape")
        p.wait_screen(shots["menu"], what="the betting menu")
        self.play_a_deal(shots)
        # "Options"; the selector's right arrow: the second scheme, Twilight; saved as "Mine".
        p.click(203, 182)
        p.wait_screen(shots["options"], outside(MONEY), what="the options")
        p.click(577, 269)
        p.wait_screen(shots["twilight"], outside(MONEY), what="Twilight")
        p.click(547, 300)  # "Save Color"
        p.wait_screen(shots["name_editor"], outside(MONEY), what="the name editor")
        p.page.type_text("Mine")
        p.press("Enter")
        p.wait_screen(shots["saved"], outside(MONEY), what="Mine saved")
        saved = p.wait_stored("TALVO.DAT", "Mine stored", lambda d: records(d)[-1][1] == "Mine")
        # Record 1 was stored as it changed: the welcome screen's switches, the deal's payout.
        self.assertIn(float(records(saved)[0][3]), ONE_QUARTER_TICKET)
        self.assertEqual(records(saved)[0][4:], ["1", "1"], "sound and help off, as switched")
        p.click(359, 300)  # "Play Game"
        before = p.wait_screen(shots["menu_twilight"], outside(MONEY), what="the menu in Mine")

        p.page.reload()
        # Leaving the page saved what Quit would: record 1 holds the bankroll and the settings.
        stored = p.wait_stored("TALVO.DAT", "TALVO.DAT")
        recs = records(stored)
        print(f"\nrecord 1 after the reload: {recs[0]}", file=sys.stderr)
        self.assertIn(float(recs[0][3]), ONE_QUARTER_TICKET)
        self.assertEqual(recs[0][4:], ["1", "1"], "sound and help off")
        self.assertEqual(recs[-1][1:3], ["Mine", recs[1][2]], "Mine, with Twilight's colours")
        # The page shows what the file holds: the welcome screen in Mine with "Sound Off" and
        # "Help Off", and the menu with the bankroll; the menu before the reload showed the same.
        expected = talvo_page.screens_of_file(stored)
        p.wait_screen(expected["welcome"], what="the welcome screen after the reload")
        p.press("p")
        p.wait_opening()
        p.press("Escape")
        p.wait_screen(expected["menu"], what="the menu after the reload")
        self.assertTrue(shows(before, expected["menu"]), "the menu before the reload")


class TwoTabsTest(PageTest):
    def test_two_tabs_of_one_browser_keep_each_others_saves(self):
        started = time.monotonic()
        a = self.player
        b = Player(server, "tab_b", beside=a)  # a window of its own: neither tab is hidden
        self.addCleanup(b.close)
        shots = reference("two_tabs.script")
        b_shots = reference("saved_settings.script")
        shipped = records(talvo_page.shipped("TALVO.DAT"))

        # Both open the game, help on as shipped: A first (its first visit stores the shipped
        # files), then B, which reads what A stored.
        a.open_game()
        b.open_game()
        # Hidden, a tab would write record 1 as a quit does: not here.
        self.assertEqual([p.page.evaluate("document.visibilityState") for p in (a, b)],
                         ["visible", "visible"])

        # Tab A: "Options" (its tip's three pages closed with Esc), Twilight, "Save Color" under
        # "Tab A".
        a.welcome_to_menu()
        a.click(203, 182)
        for page in (1, 2, 3):
            a.wait_screen(shots[f"options_tip_{page}"], what=f"page {page} of the options' tip")
            a.press("Escape")
        a.wait_screen(shots["options"], what="the options")
        a.click(577, 269)
        a.wait_screen(shots["twilight"], what="Twilight")
        a.click(547, 300)  # "Save Color"
        a.wait_screen(shots["name_editor"], what="the name editor")
        a.page.type_text("Tab A")
        a.press("Enter")
        a.wait_screen(shots["saved"], what="Tab A saved")
        saved = a.wait_stored("TALVO.DAT", "Tab A stored", lambda d: records(d)[-1][1] == "Tab A")
        self.assertEqual(records(saved), shipped + [["6", "Tab A", shipped[1][2], "0", "0", "0"]])
        # Tab B heard of it and brought its folder up to date (what it keeps when it is hidden
        # is written over that).
        devtools.wait_until(
            lambda: b.in_folder("TALVO.DAT") == saved, talvo_page.WAIT_S, interval=0.2,
            what="tab B's folder holding Tab A",
        )
        # And a store neither tab heard of (a tab closed before it could tell the others): a
        # scheme put into the stored file behind both games' backs.
        unheard = records(saved) + [["7", "Unheard", shipped[2][2], "0", "0", "0"]]
        a.store("TALVO.DAT", talvo_page.build_dat(unheard))

        # Tab B, its records read before A saved: "Sound Off" and "Help Off" on the welcome
        # screen, "Play Game", the betting menu, "Quit" (record 1 written).
        b.press("s")
        b.wait_screen(b_shots["sound_off"], what="Sound Off")
        b.press("h")
        b.wait_screen(b_shots["help_off"], what="Help Off")
        b.press("p")
        b.wait_opening()
        b.press("Escape")
        b.wait_screen(b_shots["menu"], what="the betting menu")
        b.click(305, 182)  # "Quit"
        devtools.wait_until(
            lambda: b.page.evaluate("!document.getElementById('ended').hidden"),
            talvo_page.WAIT_S, interval=0.2, what="tab B's game ended",
        )
        # The stored file holds them all: A's scheme, the unheard one, and record 1 as B quit it.
        quit_record = shipped[0][:4] + ["1", "1"]
        stored = a.stored("TALVO.DAT")
        self.assertEqual(records(stored), [quit_record] + unheard[1:])
        self.assertEqual(b.page.console_errors(), [], "errors tab B reported")
        # Tab A heard of it too. (Left, a tab stores its whole folder at once, with no time to
        # read what is stored first: it must have brought its folder up to date already.)
        devtools.wait_until(
            lambda: a.in_folder("TALVO.DAT") == stored, talvo_page.WAIT_S, interval=0.2,
            what="tab A's folder as B left it",
        )

        # Tab A reloaded: leaving, it kept its own record 1 (sound and help on) in the file as B
        # left it. Its options open on the last scheme, the unheard one, in use; the one before
        # it is Tab A.
        a.page.reload()
        left = a.wait_stored(
            "TALVO.DAT", "tab A's record 1 kept as it left",
            lambda d: records(d)[0][4:] == ["0", "0"],
        )
        self.assertEqual(records(left), unheard)
        expected = talvo_page.run_headless("browse_saved.script", dat=left)
        a.wait_screen(expected["welcome"], what="the welcome screen after the reload")
        a.press("h")
        a.wait_screen(expected["help_off"], what="Help Off after the reload")
        a.press("p")
        a.wait_opening()
        a.press("Escape")
        a.wait_screen(expected["menu"], what="the menu after the reload")
        a.click(203, 182)  # "Options"
        a.wait_screen(expected["options"], what="the options on the unheard scheme")
        a.click(424, 269)  # the selector's left arrow
        a.wait_screen(expected["previous"], what="Tab A in the selector")
        selector = [(415, 255, 590, 285)]
        self.assertTrue(shows(expected["previous"], shots["saved"], selector), "Tab A as saved")
        print(f"\ntwo tabs: {time.monotonic() - started:.1f} s", file=sys.stderr)


class DamagedFileTest(PageTest):
    def test_a_damaged_stored_file_gets_the_sorry_window_and_stays_as_it_is(self):
        p = self.player
        p.open_game()  # a first visit: the page stores the shipped files
        p.wait_stored("TALVO.DAT", "the shipped TALVO.DAT stored")
        # On a page of the same origin, where no game runs: a byte of the last record flipped.
        p.page.navigate(server.blank)
        good = p.stored("TALVO.DAT")
        damaged = bytearray(good)
        damaged[-3] ^= 0x20
        damaged = bytes(damaged)
        self.assertNotEqual(talvo_page.talvo_data("dump", "FILE", data=damaged).returncode, 0)
        p.store("TALVO.DAT", damaged)
        entry = p.stored_entry("TALVO.DAT")
        self.assertEqual(entry["contents"], damaged, "the damaged file stored")
        sorry = talvo_page.run_headless("damaged_file.script", dat=damaged)["sorry"]

        # Left while the window shows, and after the game ended: the file stays as it is.
        for leave in ("at once", "once the game ended"):
            with self.subTest(leave=leave):
                p.page.navigate(server.game)
                p.wait_screen(sorry, what="the Sorry window")
                if leave != "at once":
                    devtools.wait_until(
                        lambda: p.page.evaluate("!document.getElementById('ended').hidden"),
                        talvo_page.WAIT_S, interval=0.2, what="the page's note that the game ended",
                    )
                p.page.navigate(server.blank)
                after = p.stored_entry("TALVO.DAT")
                self.assertEqual(after["contents"], damaged)
                self.assertEqual(after["mode"], entry["mode"])


class ResetTest(PageTest):
    def test_reset_asks_first_then_brings_back_the_files_the_game_came_with(self):
        p = self.player
        p.open_game()
        p.press("s")
        sound_off = reference("saved_settings.script")["sound_off"]
        p.wait_screen(sound_off, what="Sound Off")
        p.page.reload()  # leaving the page kept record 1, with the sound off
        p.wait_screen(sound_off, what="Sound Off after the reload")
        kept = p.stored("TALVO.DAT")
        self.assertEqual(records(kept)[0][4], "1")

        link = p.page.evaluate("document.getElementById('reset').getBoundingClientRect().toJSON()")
        x, y = link["left"] + link["width"] / 2, link["top"] + link["height"] / 2
        p.page.evaluate("window.talvoTestSamePage = true")
        dialog = p.page.click_answering_dialog(x, y, accept=False)
        self.assertEqual(dialog["type"], "confirm")
        print(f"\nthe reset asks: {dialog['message']!r}", file=sys.stderr)
        # Refused: the page goes on, its files as they were.
        self.assertTrue(p.page.evaluate("window.talvoTestSamePage"))
        self.assertEqual(p.stored("TALVO.DAT"), kept)
        p.wait_screen(sound_off, what="Sound Off after the refused reset")

        # Accepted: the page starts again as on a first visit.
        p.page.drop_events("Page.loadEventFired")
        p.page.click_answering_dialog(x, y, accept=True)
        p.page.wait_event("Page.loadEventFired", timeout=talvo_page.WAIT_S)
        first_visit = reference("deal.script")["welcome"]
        p.wait_screen(first_visit, what="the welcome screen of a first visit")
        shipped = talvo_page.shipped("TALVO.DAT")
        p.wait_stored("TALVO.DAT", "the shipped TALVO.DAT stored again", lambda d: d == shipped)


class TouchAndFullScreenTest(PageTest):
    def test_a_tap_is_a_left_click(self):
        p = self.player
        p.open_game()
        p.tap(322, 253)  # "Play Game"
        p.wait_screen(reference("deal.script")["opening_help"], what="the opening's help")

    def test_the_button_and_alt_enter_switch_full_screen_and_the_game_gets_no_key(self):
        p = self.player
        welcome = p.open_game()
        button = p.page.evaluate(
            "document.getElementById('fullscreen').getBoundingClientRect().toJSON()"
        )
        p.page.mouse_click(button["left"] + button["width"] / 2, button["top"] + button["height"] / 2)
        full = "document.fullscreenElement !== null"
        devtools.wait_until(lambda: p.page.evaluate(full), talvo_page.WAIT_S, what="full screen")
        # In full screen the bar of controls is gone and the screen fills the window at 4:3.
        layout = p.page.evaluate(
            "[document.getElementById('controls').offsetHeight, innerWidth, innerHeight,"
            " document.getElementById('canvas').getBoundingClientRect().toJSON()]"
        )
        bar, width, height, canvas = layout
        self.assertEqual(bar, 0)
        self.assertAlmostEqual(canvas["width"], min(width, height * 4 / 3), delta=1)
        self.assertAlmostEqual(canvas["height"], min(height, width * 3 / 4), delta=1)
        # Alt+Enter leaves it again; the welcome screen took no Enter from it.
        p.press("Enter", alt=True)
        devtools.wait_until(
            lambda: not p.page.evaluate(full), talvo_page.WAIT_S, what="full screen left"
        )
        time.sleep(1.0)  # long enough for an Enter to have chosen a button
        self.assertTrue(talvo_page.shows(p.screen(), welcome), "still the welcome screen")
        p.press("Enter", alt=True)
        devtools.wait_until(lambda: p.page.evaluate(full), talvo_page.WAIT_S, what="Alt+Enter")


class IdleTest(unittest.TestCase):
    """The betting menu at rest, measured once for 10 s."""

    @classmethod
    def setUpClass(cls):
        cls.player = Player(server, "idle")
        try:
            cls.player.first_start_to_menu()
            time.sleep(2)  # the last drawing and the tones done, the screenshots' own work settled
            cls.figures = cls.measure(cls.player, 10)
        except BaseException:
            cls.player.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.player.close()

    @staticmethod
    def measure(player, seconds):
        page = player.page
        page.call("Performance.enable", timeMetrics="threadTicks")
        renderers = player.browser.renderer_pids()

        def sample():
            values = {m["name"]: m["value"] for m in page.call("Performance.getMetrics")["metrics"]}
            callbacks = page.evaluate("Object.assign({}, talvoTestCallbacks)")
            cpu = sum(devtools.cpu_seconds(pid) for pid in renderers)
            return time.monotonic(), values, callbacks, cpu

        t0, m0, c0, cpu0 = sample()
        time.sleep(seconds)
        t1, m1, c1, cpu1 = sample()
        figures = {
            "seconds": t1 - t0,
            "cpu": cpu1 - cpu0,
            "task": m1["TaskDuration"] - m0["TaskDuration"],
            "script": m1["ScriptDuration"] - m0["ScriptDuration"],
            "callbacks": {k: c1[k] - c0[k] for k in c0},
            "audio": page.evaluate("talvoTestAudio.map(a => a.state)"),
        }
        f = figures
        print(
            f"\nthe betting menu at rest for {f['seconds']:.1f} s: renderer CPU {f['cpu']:.3f} s "
            f"({100 * f['cpu'] / f['seconds']:.2f}% of a core, all its threads), main-thread tasks "
            f"{1000 * f['task']:.1f} ms, script {1000 * f['script']:.1f} ms, timer and frame "
            f"callbacks {f['callbacks']}, audio contexts {f['audio']}",
            file=sys.stderr,
        )
        return figures

    def test_no_timer_no_frame_and_no_script_at_rest(self):
        # The game waits for an input and nothing else. A busy loop, or a timer or frame ticking,
        # would run hundreds of callbacks and seconds of script.
        f = self.figures
        self.assertLessEqual(sum(f["callbacks"].values()), 5, f["callbacks"])
        self.assertLess(f["script"], 0.05 * f["seconds"])
        self.assertLess(f["task"], 0.05 * f["seconds"])

    def test_no_sound_output_runs_at_rest(self):
        # A running audio context renders silence all the time on a thread of its own (1 to 2% of
        # a core in headless Chromium, most of the renderer's CPU at rest).
        self.assertNotIn("running", self.figures["audio"])


def print_page_weight():
    sizes = []
    for name in ("index.html", "index.js", "index.wasm", "index.data"):
        with open(os.path.join(SITE, name), "rb") as f:
            data = f.read()
        sizes.append((name, len(data), len(gzip.compress(data, 9))))
    print("page weight (bytes, gzip -9):", file=sys.stderr)
    for name, raw, packed in sizes + [("all", sum(s[1] for s in sizes), sum(s[2] for s in sizes))]:
        print(f"  {name:<11} {raw:>9} {packed:>9}", file=sys.stderr)


def main():
    global SITE
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    SITE, talvo_page.BIN = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    print_page_weight()
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
