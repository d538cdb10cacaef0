#!/usr/bin/env python3
# Drives the web page in headless Chromium over the DevTools protocol (a bare WebSocket client of
# our own), for trying it by hand:  scripts/web-drive.py URL wait:3 click:X,Y key:Escape,Escape,27 shot:F.png
# Rough: the start of the browser tests, not one yet.
import base64, json, os, socket, struct, subprocess, sys, tempfile, time, urllib.request
port = 9333
d = tempfile.mkdtemp()
proc = subprocess.Popen(["chromium", "--headless", "--disable-gpu", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
  "--no-sandbox", f"--user-data-dir={d}", "--window-size=1024,768",
  f"--remote-debugging-port={port}", "about:blank"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
  for _ in range(50):
    try:
      pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json")); break
    except Exception: time.sleep(0.2)
  ws = [p for p in pages if p["type"] == "page"][0]["webSocketDebuggerUrl"]
  path = ws.split(f"127.0.0.1:{port}")[1]
  s = socket.create_connection(("127.0.0.1", port))
  key = base64.b64encode(os.urandom(16)).decode()
  s.send(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n".encode())
  buf = b""
  while b"\r\n\r\n" not in buf: buf += s.recv(4096)
  buf = buf.split(b"\r\n\r\n", 1)[1]
  def recv_exact(n):
    global buf
    while len(buf) < n: buf += s.recv(65536)
    out, buf = buf[:n], buf[n:]; return out
  def recv_msg():
    h = recv_exact(2); n = h[1] & 127
    if n == 126: n = struct.unpack(">H", recv_exact(2))[0]
    elif n == 127: n = struct.unpack(">Q", recv_exact(8))[0]
    return json.loads(recv_exact(n))
  mid = [0]
  def call(method, **params):
    mid[0] += 1
    data = json.dumps({"id": mid[0], "method": method, "params": params}).encode()
    mask = os.urandom(4); n = len(data)
    hdr = bytes([0x81]) + (bytes([0x80 | n]) if n < 126 else bytes([0x80 | 126]) + struct.pack(">H", n) if n < 65536 else bytes([0x80 | 127]) + struct.pack(">Q", n))
    s.send(hdr + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))
    while True:
      m = recv_msg()
      if m.get("id") == mid[0]: return m.get("result")
  def click(x, y):
    for t in ("mouseMoved", "mousePressed", "mouseReleased"):
      call("Input.dispatchMouseEvent", type=t, x=x, y=y, button="left", clickCount=1); time.sleep(0.05)
  def key(k, code, text=None, vk=0):
    p = dict(key=k, code=code, windowsVirtualKeyCode=vk)
    if text: p["text"] = text
    call("Input.dispatchKeyEvent", type="keyDown", **p); call("Input.dispatchKeyEvent", type="keyUp", key=k, code=code)
  def shot(name):
    r = call("Page.captureScreenshot", format="png")
    open(name, "wb").write(base64.b64decode(r["data"])); print("shot", name)
  call("Page.navigate", url=sys.argv[1])
  for step in sys.argv[2:]:
    kind, _, arg = step.partition(":")
    if kind == "wait": time.sleep(float(arg))
    elif kind == "click": click(*map(int, arg.split(",")))
    elif kind == "key": k, code, vk = arg.split(","); key(k, code, k if len(k) == 1 else ("\r" if k == "Enter" else None), int(vk))
    elif kind == "shot": shot(arg)
    elif kind == "eval": print(call("Runtime.evaluate", expression=arg))
finally:
  proc.terminate(); proc.wait()
