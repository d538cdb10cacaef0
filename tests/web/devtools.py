"""A small client of Chromium's DevTools protocol, on the Python standard library alone.

Chromium runs headless with a profile of its own (a temporary --user-data-dir, removed at the end)
and a debugging port it picks itself (--remote-debugging-port=0, read back from the profile's
DevToolsActivePort), so any number can run side by side. A Page is the WebSocket of one tab (the
first, or one that open_window() opens on the same profile): call() sends a command and waits for
its answer, send() and result() do the same in two steps (a command a dialog holds up answers only
once the dialog is dealt with), and wait_event() waits for an event such as
Page.javascriptDialogOpening or Runtime.consoleAPICalled. Screenshots come back as an Image of RGB
pixels, decoded by ImageMagick's convert.

Run by itself it drives a page by hand:  devtools.py URL wait:3 click:500,430 key:Escape shot:a.png
"""

import base64
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request


class DevToolsError(Exception):
    """A command that failed, or a browser that did not answer in time."""


def wait_until(condition, timeout, interval=0.05, what="the condition"):
    """Calls condition() until it returns something true, which is returned; fails after timeout
    seconds with what was awaited."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise DevToolsError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


class Image:
    """An RGB picture: pixel(x, y) is an (r, g, b) tuple."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb

    @classmethod
    def from_png(cls, png):
        if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
            raise ValueError("not a PNG")
        width, height = struct.unpack(">II", png[16:24])
        rgb = subprocess.run(
            ["convert", "png:-", "-depth", "8", "rgb:-"], input=png, capture_output=True, check=True
        ).stdout
        if len(rgb) != width * height * 3:
            raise ValueError(f"a {width}x{height} PNG decoded to {len(rgb)} bytes")
        return cls(width, height, rgb)

    @classmethod
    def load(cls, path):
        with open(path, "rb") as f:
            return cls.from_png(f.read())

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"({x}, {y}) is outside the {self.width}x{self.height} picture")
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i : i + 3])

    def save(self, path):
        """Writes the picture as a PNG (for looking at a failure)."""
        subprocess.run(
            ["convert", "-size", f"{self.width}x{self.height}", "-depth", "8", "rgb:-", path],
            input=self.rgb, check=True,
        )


class WebSocket:
    """A client WebSocket (RFC 6455) of text messages, enough for DevTools."""

    def __init__(self, url, timeout=30):
        parts = urllib.parse.urlsplit(url)
        self.sock = socket.create_connection((parts.hostname, parts.port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (
            f"GET {parts.path} HTTP/1.1\r\nHost: {parts.hostname}:{parts.port}\r\n"
            "Upgrade: websocket\r\nConnection: Upgrade\r\n"
            f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n"
        )
        self.sock.sendall(request.encode())
        self.buf = b""
        self.parts = []  # the fragments of the message being received
        deadline = time.monotonic() + timeout
        while b"\r\n\r\n" not in self.buf:
            if not self._read(deadline):
                raise DevToolsError("the browser did not answer the WebSocket handshake")
        head, self.buf = self.buf.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise DevToolsError(f"the WebSocket handshake was refused: {head[:200]!r}")

    def _read(self, deadline):
        """Reads more bytes into the buffer; False when the deadline passed first."""
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        self.sock.settimeout(left)
        try:
            data = self.sock.recv(1 << 20)
        except socket.timeout:
            return False
        if not data:
            raise DevToolsError("the browser closed the connection")
        self.buf += data
        return True

    def _frame(self):
        """Takes a whole frame off the buffer: (fin, opcode, payload); None for too few bytes."""
        if len(self.buf) < 2:
            return None
        b0, b1 = self.buf[0], self.buf[1]
        n, at = b1 & 0x7F, 2
        if n == 126:
            if len(self.buf) < 4:
                return None
            (n,) = struct.unpack(">H", self.buf[2:4])
            at = 4
        elif n == 127:
            if len(self.buf) < 10:
                return None
            (n,) = struct.unpack(">Q", self.buf[2:10])
            at = 10
        if b1 & 0x80:  # a server does not mask, but the mask is easy to take off
            at += 4
        if len(self.buf) < at + n:
            return None
        payload = self.buf[at : at + n]
        if b1 & 0x80:
            mask = self.buf[at - 4 : at]
            payload = bytes(c ^ mask[i % 4] for i, c in enumerate(payload))
        self.buf = self.buf[at + n :]
        return bool(b0 & 0x80), b0 & 0x0F, payload

    def _send_frame(self, opcode, payload):
        n = len(payload)
        if n < 126:
            head = struct.pack(">BB", 0x80 | opcode, 0x80 | n)
        elif n < 65536:
            head = struct.pack(">BBH", 0x80 | opcode, 0x80 | 126, n)
        else:
            head = struct.pack(">BBQ", 0x80 | opcode, 0x80 | 127, n)
        mask = os.urandom(4)
        # XOR the whole payload with the repeated mask at once: big integers are quick.
        repeated = (mask * (n // 4 + 1))[:n]
        masked = int.from_bytes(payload, "big") ^ int.from_bytes(repeated, "big")
        masked = masked.to_bytes(n, "big")
        self.sock.sendall(head + mask + masked)

    def send(self, text):
        self._send_frame(0x1, text.encode())

    def receive(self, deadline):
        """The next text message, or None when the deadline passes first (the fragments of a
        message not yet whole are kept for the next call)."""
        while True:
            frame = self._frame()
            if frame is None:
                if not self._read(deadline):
                    return None
                continue
            fin, opcode, payload = frame
            if opcode == 0x9:  # ping
                self._send_frame(0xA, payload)
            elif opcode == 0x8:
                raise DevToolsError("the browser closed the WebSocket")
            elif opcode in (0x0, 0x1, 0x2):
                self.parts.append(payload)
                if fin:
                    message, self.parts = b"".join(self.parts), []
                    return message.decode()

    def close(self):
        try:
            self._send_frame(0x8, b"")
        except OSError:
            pass
        self.sock.close()


class Page:
    """The DevTools session of one tab."""

    def __init__(self, websocket_url):
        self.ws = WebSocket(websocket_url)
        self.next_id = 0
        self.results = {}
        self.events = []  # (method, params) not yet taken by wait_event, oldest first

    def _pump(self, deadline):
        """Files away the next message; False when the deadline passes first."""
        text = self.ws.receive(deadline)
        if text is None:
            return False
        message = json.loads(text)
        if "id" in message:
            self.results[message["id"]] = message
        else:
            self.events.append((message["method"], message.get("params", {})))
        return True

    def send(self, method, **params):
        """Sends a command; its answer is read with result()."""
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        return self.next_id

    def result(self, command_id, timeout=30):
        deadline = time.monotonic() + timeout
        while command_id not in self.results:
            if not self._pump(deadline):
                raise DevToolsError(f"no answer to command {command_id} after {timeout:g} s")
        message = self.results.pop(command_id)
        if "error" in message:
            raise DevToolsError(f"{message['error'].get('message')} ({message['error']})")
        return message.get("result", {})

    def call(self, method, timeout=30, **params):
        return self.result(self.send(method, **params), timeout)

    def wait_event(self, method, predicate=None, timeout=30):
        """The params of the first event `method` (that `predicate` accepts), received before or
        within `timeout` seconds; it is taken off the list of received events."""
        deadline = time.monotonic() + timeout
        seen = 0
        while True:
            for i in range(seen, len(self.events)):
                name, params = self.events[i]
                if name == method and (predicate is None or predicate(params)):
                    del self.events[i]
                    return params
            seen = len(self.events)
            if not self._pump(deadline):
                raise DevToolsError(f"no {method} event after {timeout:g} s")

    def drop_events(self, method=None):
        """Forgets the events received so far (of that method only, if given)."""
        self.events = [e for e in self.events if method is not None and e[0] != method]

    def poll_events(self):
        """Reads every message already waiting, without waiting for more."""
        while self._pump(time.monotonic() + 0.001):
            pass

    # Shorthands.

    def evaluate(self, expression, await_promise=False, timeout=30):
        """The value of a JavaScript expression in the page (a promise's, with await_promise)."""
        answer = self.call(
            "Runtime.evaluate", timeout=timeout, expression=expression, returnByValue=True,
            awaitPromise=await_promise,
        )
        if "exceptionDetails" in answer:
            details = answer["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise DevToolsError(f"{expression[:80]!r} threw: {text}")
        return answer["result"].get("value")

    def navigate(self, url, timeout=60):
        """Opens url and waits for its load event."""
        self.drop_events("Page.loadEventFired")
        self.call("Page.navigate", url=url)
        self.wait_event("Page.loadEventFired", timeout=timeout)

    def reload(self, timeout=60):
        self.drop_events("Page.loadEventFired")
        self.call("Page.reload", ignoreCache=True)
        self.wait_event("Page.loadEventFired", timeout=timeout)

    def screenshot(self):
        """The tab's viewport as it is shown now, one picture pixel a CSS pixel."""
        answer = self.call("Page.captureScreenshot", format="png", timeout=60)
        return Image.from_png(base64.b64decode(answer["data"]))

    def mouse_click(self, x, y, button="left"):
        """The pointer moves to (x, y) in CSS pixels of the viewport, then a button is pressed and
        released there."""
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button, clickCount=1)

    def tap(self, x, y):
        """A finger down and up at (x, y) in CSS pixels of the viewport, as on a touch screen."""
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def click_answering_dialog(self, x, y, accept, timeout=30):
        """A click at (x, y) that opens a JavaScript dialog (alert, confirm, prompt), which is
        then accepted or dismissed; returns the dialog's params (its type, its message). The
        click's own answer waits until the dialog is closed."""
        self.drop_events("Page.javascriptDialogOpening")
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        self.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left",
                  clickCount=1)
        released = self.send("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y,
                             button="left", clickCount=1)
        dialog = self.wait_event("Page.javascriptDialogOpening", timeout=timeout)
        self.call("Page.handleJavaScriptDialog", accept=accept)
        self.result(released, timeout)
        return dialog

    def console_errors(self):
        """The errors the page reported so far: console.error's texts and uncaught exceptions."""
        self.poll_events()
        errors = []
        for method, params in self.events:
            if method == "Runtime.consoleAPICalled" and params.get("type") == "error":
                errors.append(" ".join(str(a.get("value", a.get("description", "")))
                                       for a in params.get("args", [])))
            elif method == "Runtime.exceptionThrown":
                details = params.get("exceptionDetails", {})
                exception = details.get("exception", {})
                errors.append(exception.get("description") or details.get("text"))
        return errors

    # The keys the tests use: the DOM's key and code, the Windows key code, the text it types.
    KEYS = {
        "Escape": ("Escape", "Escape", 27, None),
        "Enter": ("Enter", "Enter", 13, "\r"),
        "Tab": ("Tab", "Tab", 9, None),
        "Backspace": ("Backspace", "Backspace", 8, None),
        "ArrowUp": ("ArrowUp", "ArrowUp", 38, None),
        "ArrowDown": ("ArrowDown", "ArrowDown", 40, None),
        "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37, None),
        "ArrowRight": ("ArrowRight", "ArrowRight", 39, None),
    }
    ALT, CTRL = 1, 2  # Input.dispatchKeyEvent's modifier bits

    def press_key(self, name, ctrl=False, alt=False):
        """A key pressed and released: one of KEYS, or a single letter, digit or space; with Ctrl
        or Alt held."""
        if name in self.KEYS:
            key, code, vk, text = self.KEYS[name]
        elif len(name) == 1 and (name.isalnum() or name == " "):
            key = name
            code = "Space" if name == " " else ("Digit" if name.isdigit() else "Key") + name.upper()
            vk = ord(name.upper())
            text = None if ctrl or alt else name
        else:
            raise ValueError(f"no key named {name!r}")
        params = dict(key=key, code=code, windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk)
        params["modifiers"] = (self.CTRL if ctrl else 0) | (self.ALT if alt else 0)
        if text is not None:
            self.call("Input.dispatchKeyEvent", type="keyDown", text=text, **params)
        else:
            self.call("Input.dispatchKeyEvent", type="rawKeyDown", **params)
        self.call("Input.dispatchKeyEvent", type="keyUp", **params)

    def type_text(self, text):
        for ch in text:
            self.press_key(ch)

    def close(self):
        self.ws.close()


class Chromium:
    """A headless Chromium of its own, with a viewport of width x height CSS pixels; close() ends
    it and removes its profile."""

    def __init__(self, width=1000, height=600, binary="chromium", timeout=60):
        self.profile = tempfile.mkdtemp(prefix="talvo-chromium-")
        args = [
            binary, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
            "--no-default-browser-check", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-extensions",
            "--disable-default-apps", "--mute-audio", "--force-device-scale-factor=1",
            "--password-store=basic", "--use-mock-keychain",
            f"--user-data-dir={self.profile}", f"--window-size={width},{height}",
            "--remote-debugging-port=0", "about:blank",
        ]
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.process = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT)
        self.page = None
        try:
            port_file = os.path.join(self.profile, "DevToolsActivePort")

            def port():
                if self.process.poll() is not None:
                    raise DevToolsError(f"chromium ended at once ({self.process.returncode})")
                try:
                    with open(port_file) as f:
                        return int(f.readline())
                except (OSError, ValueError):
                    return None

            self.port = wait_until(port, timeout, what="chromium's DevToolsActivePort")
            self.page = self._ready(Page(self._first_tab_url(timeout)), width, height)
        except BaseException:
            self.close()
            raise

    @staticmethod
    def _ready(page, width, height):
        """A tab's session with its page and runtime events on, its viewport width x height."""
        page.call("Page.enable")
        page.call("Runtime.enable")
        page.call(
            "Emulation.setDeviceMetricsOverride", width=width, height=height,
            deviceScaleFactor=1, mobile=False,
        )
        return page

    def open_window(self, width=1000, height=600):
        """A new tab in a window of its own (a tab beside the first would hide it), on the same
        profile: the same storage, locks and broadcast channels as the first. Its Page is closed
        by its user; the browser's close() ends the tab."""
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/version") as answer:
            browser = Page(json.load(answer)["webSocketDebuggerUrl"])
        try:
            target = browser.call("Target.createTarget", url="about:blank", newWindow=True)
        finally:
            browser.close()
        page = Page(f"ws://127.0.0.1:{self.port}/devtools/page/{target['targetId']}")
        try:
            return self._ready(page, width, height)
        except BaseException:
            page.close()
            raise

    def _first_tab_url(self, timeout):
        def tab():
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list") as answer:
                    targets = json.load(answer)
            except OSError:
                return None
            pages = [t for t in targets if t.get("type") == "page"]
            return pages[0]["webSocketDebuggerUrl"] if pages else None

        return wait_until(tab, timeout, what="chromium's first tab")

    def renderer_pids(self):
        """The ids of this browser's renderer processes (descendants run with --type=renderer)."""
        children = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
                ppid = int(stat[stat.rindex(")") + 2 :].split()[1])
            except (OSError, ValueError):
                continue
            children.setdefault(ppid, []).append(int(entry))
        found, todo = [], [self.process.pid]
        while todo:
            pid = todo.pop()
            for child in children.get(pid, []):
                todo.append(child)
                try:
                    with open(f"/proc/{child}/cmdline", "rb") as f:
                        if b"--type=renderer" in f.read():
                            found.append(child)
                except OSError:
                    pass
        return found

    def close(self):
        if self.page is not None:
            try:
                self.page.close()
            except OSError:
                pass
            self.page = None
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


def cpu_seconds(pid):
    """The user and system CPU time a process has used so far, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        stat = f.read()
    fields = stat[stat.rindex(")") + 2 :].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main(argv):
    """By hand: devtools.py URL STEP...  with the steps wait:SECONDS, click:X,Y (CSS pixels of a
    1000 x 600 viewport), key:NAME (Escape, Enter, a letter...), shot:FILE.png, eval:EXPRESSION."""
    if len(argv) < 2:
        sys.exit(main.__doc__)
    browser = Chromium()
    try:
        page = browser.page
        page.navigate(argv[1])
        for step in argv[2:]:
            kind, _, arg = step.partition(":")
            if kind == "wait":
                time.sleep(float(arg))
            elif kind == "click":
                page.mouse_click(*map(float, arg.split(",")))
            elif kind == "key":
                page.press_key(arg)
            elif kind == "shot":
                page.screenshot().save(arg)
                print("shot", arg)
            elif kind == "eval":
                print(json.dumps(page.evaluate(arg, await_promise=True)))
            else:
                sys.exit(f"unknown step {step!r}\n{main.__doc__}")
    finally:
        browser.close()


if __name__ == "__main__":
    main(sys.argv)
