#!/usr/bin/env python3
"""The browser check finds what a reader would see: script errors, figures that do
not load and a time slider that does not move the maps. Skips (status 77) without
chromium, unless TARNIX_REQUIRE_BROWSER is set (as CI does once it has installed it)."""

import os
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_check  # noqa: E402


def png(rgb):
    """A 2 x 2 picture of one colour."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    raw = b"".join(b"\0" + bytes(rgb) * 2 for _ in range(2))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>t</title></head><body>
<input type="range" id="time" min="0" max="2" value="0">
<img class="timed" src="a.png" data-frames='["a.png", "b.png", "c.png"]'>
<img src="%(still)s">
<script>
const slider = document.getElementById('time');
slider.addEventListener('input', () => {
  %(move)s
});
%(extra)s
</script></body></html>
"""
MOVE = "for (const img of document.querySelectorAll('img.timed')) " \
       "img.src = JSON.parse(img.dataset.frames)[slider.value];"


class BrowserCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not browser_check.find_browser():
            if os.environ.get("TARNIX_REQUIRE_BROWSER"):
                raise RuntimeError("TARNIX_REQUIRE_BROWSER is set but no chromium is found")
            raise unittest.SkipTest("no chromium installed")
        cls.tmp = tempfile.TemporaryDirectory()
        for name, colour in (("a.png", (200, 0, 0)), ("b.png", (0, 200, 0)),
                             ("c.png", (0, 0, 200))):
            with open(os.path.join(cls.tmp.name, name), "wb") as f:
                f.write(png(colour))
        with open(os.path.join(cls.tmp.name, "broken.png"), "wb") as f:
            f.write(b"not a picture")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def faults(self, name, still="a.png", move=MOVE, extra=""):
        path = os.path.join(self.tmp.name, name)
        with open(path, "w") as f:
            f.write(PAGE % {"still": still, "move": move, "extra": extra})
        return browser_check.check_page(path, slider="time", timed="img.timed")

    def test_sound_page(self):
        self.assertEqual(self.faults("sound.html"), [])

    def test_each_fault_is_found(self):
        cases = [
            ("script.html", {"extra": "undefinedFunction();"}, "script error"),
            ("missing.html", {"still": "nowhere.png"}, "did not load"),
            ("broken.html", {"still": "broken.png"}, "a figure did not load: broken.png"),
            ("stuck.html", {"move": "/* the maps stay */"}, "moving the slider to 1 left image 1"),
            ("late.html", {"move": MOVE + " null.x;"}, "script error"),
        ]
        for name, parts, want in cases:
            with self.subTest(name):
                found = self.faults(name, **parts)
                self.assertTrue(any(want in f for f in found), found)


if __name__ == "__main__":
    result = unittest.main(exit=False).result
    if result.skipped and result.testsRun == len(result.skipped):
        print("skipped: no chromium installed", file=sys.stderr)
        sys.exit(77)
    sys.exit(0 if result.wasSuccessful() else 1)
