#!/usr/bin/env python3
"""Open an HTML page in headless chromium and check it the way a reader would see it.

    python3 tools/browser_check.py PAGE.html [--slider ID --timed SELECTOR]

Fails (exit status 1, one line per fault on standard error) when:
- a script of the page throws, or the console reports an error;
- an image of the page does not load (missing file, not an image);
- with --slider: moving the range input ID to each of its other positions does not
  change the source of every image matched by the CSS selector --timed, or the new
  image does not load.
Exit status 77 (skipped) when no chromium is installed; 0 when the page is sound.

chromium is driven through its DevTools protocol over a pipe (--remote-debugging-pipe:
JSON messages separated by NUL bytes on file descriptors 3 and 4), so only Python's
standard library is needed. The page is opened from file://, as a reader would.
"""

import argparse
import fcntl
import select
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
BROWSERS = ("chromium", "chromium-browser", "google-chrome", "chrome")


def find_browser():
    explicit = os.environ.get("TARNIX_CHROMIUM")
    if explicit:
        return explicit if shutil.which(explicit) else None
    for name in BROWSERS:
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """One headless chromium, spoken to over the DevTools pipe."""

    def __init__(self, binary, timeout=60):
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="tarnix-browser-")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        # the browser reads commands on fd 3 and writes answers on fd 4
        os.set_inheritable(self._to_browser, False)
        os.set_inheritable(self._from_browser, False)

        def wire():
            # through fresh copies above 4, so that neither is overwritten by the other
            r = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD, 5)
            w = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD, 5)
            os.dup2(r, 3)
            os.dup2(w, 4)
            os.set_inheritable(3, True)  # dup2 onto an fd itself would leave close-on-exec
            os.set_inheritable(4, True)
        self.proc = subprocess.Popen(
            [binary, "--headless", "--remote-debugging-pipe", "--no-sandbox", "--disable-gpu",
             "--no-first-run", "--no-default-browser-check", "--disable-extensions",
             "--allow-file-access-from-files", "--user-data-dir=" + self.profile,
             "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=None if os.environ.get("TARNIX_BROWSER_LOG") else subprocess.DEVNULL,
            close_fds=False, preexec_fn=wire)  # closing would come after wire()
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buf = b""
        self._next_id = 0
        self.events = []

    def close(self):
        try:
            self.send("Browser.close", wait=False)
        except OSError:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def _read_message(self, deadline):
        while b"\0" not in self._buf:
            if time.monotonic() > deadline:
                raise TimeoutError("no answer from the browser in %d s" % self.timeout)

            ready, _, _ = select.select([self._from_browser], [], [], 0.5)
            if ready:
                chunk = os.read(self._from_browser, 1 << 16)
                if not chunk:
                    raise RuntimeError("the browser closed its pipe (it exited with %s)"
                                       % self.proc.poll())
                self._buf += chunk
        message, self._buf = self._buf.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=None, wait=True):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        if not wait:
            return None
        deadline = time.monotonic() + self.timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise RuntimeError("%s: %s" % (method, answer["error"].get("message")))
                return answer.get("result", {})
            self.events.append(answer)

    def wait_event(self, method, deadline):
        """Waits for an event not seen yet; earlier events stay in self.events."""
        for k, e in enumerate(self.events):
            if e.get("method") == method:
                return self.events.pop(k)
        while time.monotonic() < deadline:
            e = self._read_message(deadline)
            if e.get("method") == method:
                return e
            self.events.append(e)
        raise TimeoutError("no %s in %d s" % (method, self.timeout))

    def drain(self, seconds):
        """Collects the events that arrive within the next few seconds."""
        deadline = time.monotonic() + seconds
        try:
            while True:
                self.events.append(self._read_message(deadline))
        except TimeoutError:
            pass


class Page:
    def __init__(self, browser, url):
        self.b = browser
        target = browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = browser.send("Target.attachToTarget",
                                    {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            browser.send(domain + ".enable", session=self.session)
        browser.send("Page.navigate", {"url": url}, session=self.session)
        browser.wait_event("Page.loadEventFired", time.monotonic() + browser.timeout)

    def eval(self, expression):
        r = self.b.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                             "awaitPromise": True}, session=self.session)
        if "exceptionDetails" in r:
            raise RuntimeError("the check's own script failed: %s"
                               % r["exceptionDetails"].get("text"))
        return r["result"].get("value")

    def faults(self):
        """Script errors and failed loads reported so far."""
        out = []
        for e in self.b.events:
            m, p = e.get("method"), e.get("params", {})
            if m == "Runtime.exceptionThrown":
                d = p.get("exceptionDetails", {})
                text = d.get("exception", {}).get("description") or d.get("text")
                out.append("script error: %s (line %s)" % (text, d.get("lineNumber", 0) + 1))
            elif m == "Log.entryAdded" and p.get("entry", {}).get("level") == "error":
                entry = p["entry"]
                out.append("console error: %s %s" % (entry.get("text"), entry.get("url", "")))
            elif m == "Runtime.consoleAPICalled" and p.get("type") == "error":
                args = " ".join(str(a.get("value", a.get("description", "")))
                                for a in p.get("args", []))
                out.append("console error: " + args)
            elif m == "Network.loadingFailed" and not p.get("canceled"):
                out.append("a file did not load: %s" % p.get("errorText"))
        self.b.events = []
        return out


# every image of the page, its source and whether it holds a picture
IMAGES = """Promise.all(Array.from(document.images).map(img => img.decode()
    .then(() => [img.getAttribute('src'), img.naturalWidth > 0])
    .catch(() => [img.getAttribute('src'), false])))"""


def check_images(page):
    return ["a figure did not load: %s" % src for src, ok in page.eval(IMAGES) if not ok]


def check_slider(page, slider, timed):
    faults = []
    info = page.eval("""(() => {
        const s = document.getElementById(%s);
        if (!s) return null;
        return {min: +s.min, max: +s.max, step: +(s.step || 1), value: +s.value,
                count: document.querySelectorAll(%s).length};
    })()""" % (json.dumps(slider), json.dumps(timed)))
    if info is None:
        return ["no slider with id \"%s\" on the page" % slider]
    if info["count"] == 0:
        return ["no image matches \"%s\"" % timed]
    if info["max"] <= info["min"]:
        return ["the slider has only one position"]
    sources = """Array.from(document.querySelectorAll(%s)).map(i => i.getAttribute('src'))""" \
        % json.dumps(timed)
    before = page.eval(sources)
    positions = [v for v in range(int(info["min"]), int(info["max"]) + 1, int(info["step"]))
                 if v != info["value"]]
    for v in positions:
        # as a reader's drag does: the value changes, then an input event
        page.eval("""(() => { const s = document.getElementById(%s); s.value = %d;
                     s.dispatchEvent(new Event('input', {bubbles: true})); })()"""
                  % (json.dumps(slider), v))
        after = page.eval(sources)
        for k, (a, b) in enumerate(zip(before, after)):
            if a == b:
                faults.append("moving the slider to %d left image %d of \"%s\" at %s"
                              % (v, k + 1, timed, a))
        faults += check_images(page)
        before = after
    return faults


def check_page(path, slider=None, timed=None, binary=None, timeout=60):
    """Faults of the page at `path` (a list of lines; empty when sound)."""
    binary = binary or find_browser()
    if not binary:
        raise FileNotFoundError("no chromium")
    url = "file://" + os.path.abspath(path)
    browser = Browser(binary, timeout)
    try:
        page = Page(browser, url)
        faults = check_images(page)
        if slider:
            faults += check_slider(page, slider, timed)
        browser.drain(0.3)  # late errors of the scripts and loads
        return page.faults() + faults
    finally:
        browser.close()


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("page")
    ap.add_argument("--slider", help="id of the range input that moves through time")
    ap.add_argument("--timed", default="img.timed",
                    help="CSS selector of the images the slider changes (default img.timed)")
    ap.add_argument("--timeout", type=float, default=60)
    a = ap.parse_args(argv)
    if not find_browser():
        print("browser_check: skipped: no chromium installed (set TARNIX_CHROMIUM to one)",
              file=sys.stderr)
        return SKIP
    faults = check_page(a.page, a.slider, a.timed, timeout=a.timeout)
    for f in faults:
        print("%s: %s" % (a.page, f), file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
