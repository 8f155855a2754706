#!/usr/bin/python3
"""The web page in a real headless Chromium, opened from disk.

Its canvas must equal, pixel for pixel, the pictures the native program
records of the same moments; its own clock (each drawn frame's show time and
performance.now, which the page keeps in window.zizivi97.frames) must give
the show's durations; and nothing may go to the console or the network.

Durations are measured so that a busy machine cannot bend them: a moment is
timed by the show times of the frames drawn just before and just as it shows
(a frame drawn late or not at all only widens that bracket), and the show's
clock is held to page time by the frames drawn soonest after they were due,
since drawing can be late but never early.

    page_test.py --page build-web/zizivi97.html --native build/app/zizivi97 [unittest args]
"""

import argparse
import base64
import io
import os
import shutil
import sys
import tempfile
import unittest

from PIL import Image
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

import browsers

PAGE = ""
NATIVE = ""

ACT1_MS = 6278
CYCLE_MS = 630
HALF_CYCLE_MS = CYCLE_MS // 2
CREDITS_HOLD_MS = 1000
# A key this late never comes while the native stills of act 2 are taken.
NO_KEY_MS = 60_000
# Cycles timed before the key: their mean is exact to a frame / this.
TIMED_CYCLES = 6
# The VGA cursor blinks 8 frames on, 8 off at 70 Hz.
CURSOR_BLINK_HALF_PERIOD_MS = 8000 / 70
# Frames kept whole after the end: the last screen, then blink flips.
END_FRAMES = 5
# Longest wait for something the page is about to show.
WAIT_S = 20


def native_still(at_ms=None, key_at_ms=NO_KEY_MS):
    """The RGB bytes of the native program's picture at show time at_ms."""
    return browsers.native_still(NATIVE, at_ms, key_at_ms).tobytes()


def pixel(rgb, x, y):
    at = (y * 720 + x) * 3
    return tuple(rgb[at:at + 3])


def watch_point():
    """A pixel of the logo that is black from the end of the title hold to
    the logo's first frame, and whose red is off through each rising half of
    the ripple and on through each falling half."""
    title_hold_end = 5500
    dark = [native_still(at) for at in range(title_hold_end, ACT1_MS, 20)] + [native_still(ACT1_MS - 1)]
    rising = [native_still(ACT1_MS + step) for step in range(10, HALF_CYCLE_MS, 60)]
    falling = [native_still(ACT1_MS + HALF_CYCLE_MS + step) for step in range(10, HALF_CYCLE_MS, 60)]
    for y in range(8, 400, 16):
        for x in range(4, 720, 9):
            if (all(pixel(still, x, y) == (0, 0, 0) for still in dark)
                    and all(pixel(still, x, y)[0] == 0 and any(pixel(still, x, y)) for still in rising)
                    and all(pixel(still, x, y)[0] > 0 for still in falling)):
                return x, y
    raise AssertionError("the native show has no pixel that is dark before the logo and "
                         "red in the ripple's falling halves only")


class Browser:
    """Headless Chromium with a profile and HOME of its own, driven by chromedriver."""

    def __enter__(self):
        self.home = tempfile.mkdtemp(prefix="zizivi97-browser-")
        self.driver = browsers.start_chromium(self.home, 1000, 800)
        return self

    def __exit__(self, *_):
        self.driver.quit()
        shutil.rmtree(self.home, ignore_errors=True)

    def open_page(self):
        self.driver.get("file://" + os.path.abspath(PAGE))

    def script(self, code, *arguments):
        return self.driver.execute_script(code, *arguments)

    def wait_for(self, condition, what):
        WebDriverWait(self.driver, WAIT_S, poll_frequency=0.02).until(
            lambda _: condition(), message="waited in vain for " + what)

    def canvas(self):
        return decode_data_url(
            self.script("return document.getElementById('picture').toDataURL('image/png')"))

    def wait_for_picture(self, expected, what):
        self.wait_for(lambda: self.canvas() == expected, what)

    def frames(self):
        return self.script("return window.zizivi97.frames")

    def watch_pixels(self, points):
        """From now on every drawn frame is kept with the colours at these
        points; the first frames drawn after the show has ended (the cursor
        blinking) are kept whole, as PNG data URLs; and the page time of every
        animation frame, drawn or not, is kept in window.ticks."""
        self.script("""
            const points = arguments[0], endPictures = arguments[1];
            const canvas = document.getElementById('picture'), context = canvas.getContext('2d');
            window.watched = [];
            window.endFrames = [];
            window.ticks = [];
            (function tick(page_ms) {
                window.ticks.push(page_ms);
                requestAnimationFrame(tick);
            })(performance.now());
            window.zizivi97.onframe = frame => {
                window.watched.push({
                    show_ms: frame.show_ms, page_ms: frame.page_ms,
                    colours: points.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data))
                });
                if (window.zizivi97.exitCode !== null && window.endFrames.length < endPictures)
                    window.endFrames.push({page_ms: frame.page_ms, picture: canvas.toDataURL('image/png')});
            };""", points, END_FRAMES)

    def end_frames(self):
        """The frames kept whole after the end: (page time, RGB bytes) each."""
        return [(frame["page_ms"], decode_data_url(frame["picture"]))
                for frame in self.script("return window.endFrames")]

    def watched(self):
        return self.script("return window.watched")

    def ticks(self):
        return self.script("return window.ticks")

    def press(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def console_messages(self):
        """Everything the page logged, failed requests included, but Chromium's
        hint about this test's own reading of the canvas at every frame."""
        return [entry["message"] for entry in self.driver.get_log("browser")
                if "willReadFrequently" not in entry["message"]]


def decode_data_url(url):
    """The RGB bytes of the canvas's PNG picture, which must be 720 x 400."""
    with Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))) as image:
        if image.size != (720, 400):
            raise AssertionError(f"the canvas is {image.size}, not 720 x 400")
        return image.convert("RGB").tobytes()


def falling_starts(watched, index):
    """The watched frames at which the watched pixel's red comes on, each
    with the frame before it."""
    starts, before = [], None
    for frame in watched:
        if before is not None and frame["colours"][index][0] > 0 and before["colours"][index][0] == 0:
            starts.append((before, frame))
        before = frame
    return starts


def bracket(starts, ends, count=1):
    """What a span between two moments can have lasted, each moment given as
    (last time before it, first time at it), divided by count."""
    (start_before, start_at), (end_before, end_at) = starts, ends
    return (end_before - start_at) / count, (end_at - start_before) / count


def assert_within(test, value, span, delta, what):
    low, high = span
    test.assertTrue(low - delta <= value <= high + delta,
                    f"{what}: {value} is not within {delta} of [{low:.1f}, {high:.1f}]")


def earliest_draw(frames):
    """The least page time minus show time among drawn frames: where the show's
    clock stands against page time, since a frame is drawn once it is due,
    never before."""
    return min(frame["page_ms"] - frame["show_ms"] for frame in frames)


class PageTest(unittest.TestCase):
    def test_plays_the_show_exactly(self):
        title = native_still(3000)
        credits_hold = native_still(NO_KEY_MS + CREDITS_HOLD_MS // 2, key_at_ms=NO_KEY_MS)
        credits_final = native_still(key_at_ms=NO_KEY_MS)
        point = watch_point()

        with Browser() as browser:
            browser.open_page()
            browser.wait_for_picture(title, "the title picture")
            browser.watch_pixels([point])
            browser.wait_for(lambda: len(falling_starts(browser.watched(), 0)) > TIMED_CYCLES,
                             f"{TIMED_CYCLES} ripple cycles")
            browser.press(" ")
            browser.wait_for_picture(credits_hold, "the credits")
            browser.wait_for(lambda: browser.script("return window.endFrames.length") == END_FRAMES,
                             "the cursor blinking after the end of the show")
            self.assertEqual(browser.script("return window.zizivi97.exitCode"), 0)
            self.assertEqual(browser.driver.title, "zizivi97: the show has ended")
            self.assertEqual(browser.script("return document.documentElement.dataset.exitCode"), "0")

            frames, watched, end_frames = browser.frames(), browser.watched(), browser.end_frames()
            ticks = browser.ticks()
            self.assertEqual(browser.console_messages(), [])

        # The title's frame is the only one before the end of its hold; the
        # logo's first frame is the first after it to light the point.
        # The cursor blinks under the credits: on and off in turn, every
        # half period (to the animation frame before each flip's drawing).
        pictures = [picture for _, picture in end_frames]
        cursor_on = pictures[0] == credits_final
        for index, picture in enumerate(pictures):
            expected = credits_final if (index % 2 == 0) == cursor_on else credits_hold
            self.assertTrue(picture == expected, f"end frame {index} is not the credits as recorded")
        flips = [(max(tick for tick in ticks if tick < page_ms), page_ms) for page_ms, _ in end_frames[1:]]
        for earlier, later in zip(flips, flips[1:]):
            assert_within(self, CURSOR_BLINK_HALF_PERIOD_MS, bracket(earlier, later), 1,
                          "a half period of the cursor's blink")

        first = frames[0]
        logo_at = next(index for index, frame in enumerate(watched)
                       if frame["show_ms"] > first["show_ms"] and any(frame["colours"][0][:3]))
        act1 = bracket((first["show_ms"], first["show_ms"]),
                       (watched[logo_at - 1]["show_ms"], watched[logo_at]["show_ms"]))
        starts = [(before["show_ms"], at["show_ms"])
                  for before, at in falling_starts(watched, 0)[:TIMED_CYCLES + 1]]
        cycle = bracket(starts[0], starts[-1], TIMED_CYCLES)
        # The show's clock against page time, in act 1 and in the last timed
        # cycle: it must neither run fast or slow nor stand still.
        last_cycle_start = starts[-2][1]
        drift_ms = (earliest_draw([frame for frame in watched
                                   if last_cycle_start <= frame["show_ms"] <= starts[-1][1]])
                    - earliest_draw([frame for frame in frames if frame["show_ms"] <= act1[1]]))
        print(f"first frame {first['page_ms']:.1f} ms after opening; act 1 {act1[0]:.1f} to "
              f"{act1[1]:.1f} ms; ripple cycle {cycle[0]:.1f} to {cycle[1]:.1f} ms (mean of "
              f"{TIMED_CYCLES}); show clock {drift_ms:+.1f} ms off page time by the last cycle; "
              f"{len(frames)} frames drawn")
        assert_within(self, ACT1_MS, act1, ACT1_MS / 100, "act 1")
        assert_within(self, CYCLE_MS, cycle, CYCLE_MS / 100, "the ripple cycle")
        self.assertAlmostEqual(drift_ms, 0, delta=ACT1_MS / 100)

    def test_click_or_tap_ends_the_logo(self):
        credits_hold = native_still(NO_KEY_MS + CREDITS_HOLD_MS // 2, key_at_ms=NO_KEY_MS)
        with Browser() as browser:
            browser.open_page()
            browser.wait_for(lambda: browser.frames() and
                             browser.frames()[-1]["show_ms"] > ACT1_MS + CYCLE_MS, "the logo")
            # The picture is shown in the 4:3 shape, as large as fits the
            # page above the status line, a canvas pixel to a screen pixel.
            view = browser.script("""
                const view = document.getElementById('view');
                const lit = Array.from(view.getContext('2d').getImageData(
                    0, 0, view.width, view.height).data).some((value, at) => at % 4 < 3 && value);
                return {width: view.clientWidth, height: view.clientHeight, lit: lit,
                        canvas: [view.width, view.height], page: [innerWidth, innerHeight]};""")
            self.assertAlmostEqual(view["width"] / view["height"], 4 / 3, delta=0.01)
            self.assertTrue(view["width"] == view["page"][0] or
                            view["height"] > view["page"][1] * 0.9, view)
            self.assertEqual(view["canvas"], [view["width"], view["height"]])
            self.assertTrue(view["lit"], "the view shows nothing")
            browser.driver.find_element(By.ID, "view").click()
            browser.wait_for_picture(credits_hold, "the credits")
            self.assertEqual(browser.console_messages(), [])

    def test_ctrl_pause_is_ctrl_break(self):
        with Browser() as browser:
            browser.open_page()
            browser.wait_for(lambda: browser.frames() and
                             browser.frames()[-1]["show_ms"] > ACT1_MS + CYCLE_MS, "the logo")
            ActionChains(browser.driver).key_down(Keys.CONTROL).send_keys(Keys.PAUSE).key_up(
                Keys.CONTROL).perform()
            browser.wait_for(lambda: browser.script("return window.zizivi97.exitCode") == 255,
                             "the show stopped with exit code 255")
            status = browser.script("return document.getElementById('status').textContent")
            self.assertIn("Ctrl-Break", status)
            self.assertEqual(browser.driver.title, "zizivi97: the show was stopped by Ctrl-Break")
            self.assertEqual(browser.script("return document.documentElement.dataset.exitCode"), "255")
            self.assertEqual(browser.console_messages(), [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--native", required=True)
    arguments, rest = parser.parse_known_args()
    PAGE, NATIVE = arguments.page, arguments.native
    if not os.path.exists(PAGE):
        sys.exit(f"page_test.py: {PAGE} does not exist: build it with ./dev web")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
