#!/usr/bin/python3
"""The web page as a player, in a real browser of each engine: its picture
beside the native program's stills, a hidden page pausing the show, the
full-screen gestures that are not the show's key, play again, phone-sized
viewports, and (in Chromium) its head, an embedding frame and its URL
options.

    player_test.py --engine chromium|firefox|webkit --page build-web/zizivi97.html
                   --native build/app/zizivi97 --node-folder DIR [unittest args]
"""

import argparse
import base64
import gzip
import itertools
import os
import shutil
import sys
import tempfile
import time
import unittest

from PIL import Image

import browsers

ENGINE = PAGE = NATIVE = NODE_FOLDER = ""

ACT1_MS = 6278
TITLE_HOLD_MS = 5500
CYCLE_MS = 630
CREDITS_HOLD_MS = 1000
NO_KEY_MS = 60_000
# The icon is the logo this far into its first ripple cycle.
ICON_AT_MS = ACT1_MS + CYCLE_MS // 4
# What the page must share of the native picture's cell centres.
LEAST_CELL_MATCH = 0.98
# A cell centre matches when no colour channel is further off than this.
CHANNEL_TOLERANCE = 16
HIDDEN_S = 8
RIPPLE_STEP_MS = 5
# How far back a screenshot may show the page on a busy machine.
SCREENSHOT_LAG_MS = 1500
# How far from the show's own times a page's act may come on a busy machine
# (the page's exact timing is PageTest's).
TIMING_DELTA_MS = 500
# Screens as people have them: CSS pixels and device pixels a CSS pixel.
SCREENS = [
    {"name": "phone upright", "width": 390, "height": 844, "ratio": 3},
    {"name": "phone sideways", "width": 844, "height": 390, "ratio": 3},
    {"name": "large phone", "width": 412, "height": 915, "ratio": 2.625},
    {"name": "tablet", "width": 820, "height": 1180, "ratio": 2},
    {"name": "laptop", "width": 1280, "height": 800, "ratio": 1},
    {"name": "HiDPI laptop", "width": 1440, "height": 900, "ratio": 2},
    {"name": "1080p desktop", "width": 1920, "height": 1080, "ratio": 1},
    {"name": "1440p desktop", "width": 2560, "height": 1440, "ratio": 1},
    {"name": "4K desktop", "width": 3840, "height": 2160, "ratio": 1},
]
# A cell's mean colour matches when no channel is further off than this: a
# scale that is not whole softens each dot's edge over a device pixel.
CELL_MEAN_TOLERANCE = 12
# What the page must share of the native picture's cell means on every
# screen. At 2.625 device pixels a CSS pixel Chromium stretches the canvas
# by a fraction of a device pixel to its snapped box, which blurs the
# logo's one-line raster stripes: 97.9 % there, 99.4 % or more elsewhere.
LEAST_CELL_MEAN_MATCH = 0.97
# Ways the program inside the page stops: a script run before the page's
# own, or one run during the title, and words the page must then say.
STOPS = [
    {"cause": "no WebAssembly", "before": "delete window.WebAssembly;", "during": None,
     "words": "this browser runs no WebAssembly"},
    # What the program's runtime calls when its memory runs out.
    {"cause": "out of memory", "before": None, "during": "setTimeout(() => abort('OOM'))",
     "words": "ran out of memory"},
    {"cause": "an exception", "before": None,
     "during": "window.zizivi97.onframe = () => { throw new Error('a fault in a frame'); }",
     # A browser tells a page no more than "Script error" of a fault in
     # a script its driver made.
     "words": "The show stopped: "},
]
PHONE_UPRIGHT = (390, 844)
PHONE_SIDEWAYS = (844, 390)
HINT = "Press a key, click or tap to go on."
# A round of the show on a loop: the logo ripples this many cycles when no
# key comes, and the credits stay this long before the next title.
LOOP_RIPPLE_CYCLES = 24
LOOP_CREDITS_MS = 5000
LOOP_ROUND_MS = ACT1_MS + LOOP_RIPPLE_CYCLES * CYCLE_MS + LOOP_CREDITS_MS


def native_still(at_ms=None, key_at_ms=NO_KEY_MS):
    return browsers.native_still(NATIVE, at_ms, key_at_ms)


def cell_match(shown, box, native):
    """The share of the 80 x 25 cell centres of the native 720 x 400 still
    that the picture `shown` has where `box` (left, top, width, height, in
    its pixels) shows the screen."""
    left, top, width, height = box
    shown_pixels, native_pixels = shown.load(), native.load()
    matching = 0
    for row in range(25):
        for column in range(80):
            x, y = column * 9 + 4, row * 16 + 8
            at = (int(left + (x + 0.5) * width / 720), int(top + (y + 0.5) * height / 400))
            if max(abs(a - b) for a, b in zip(shown_pixels[at], native_pixels[x, y])) <= CHANNEL_TOLERANCE:
                matching += 1
    return matching / 2000


def cell_means(picture, box=None):
    """The mean colour of each of the 80 x 25 cells where `box` (left, top,
    width, height) shows the screen, as a list of RGB triples."""
    if box is not None:
        left, top, width, height = (round(value) for value in box)
        picture = picture.crop((left, top, left + width, top + height))
    return list(picture.resize((80, 25), Image.BOX).getdata())


def cell_mean_match(shown, native):
    """The share of cells whose mean colours match, both as cell_means."""
    return sum(max(abs(a - b) for a, b in zip(one, other)) <= CELL_MEAN_TOLERANCE
               for one, other in zip(shown, native)) / len(native)


def data_url_image(url):
    return browsers.decode_png(base64.b64decode(url.split(",", 1)[1]))


class PlayerTest(unittest.TestCase):
    def browser(self, **size):
        return browsers.Browser(ENGINE, PAGE, NODE_FOLDER, **size)

    def view_box(self, browser):
        """Where the screenshot shows the view: its box in device pixels."""
        return browser.script("""
            const box = document.getElementById('view').getBoundingClientRect(), ratio = devicePixelRatio;
            return [box.left * ratio, box.top * ratio, box.width * ratio, box.height * ratio];""")

    def wait_for_act(self, browser, act):
        browser.wait_for("return window.zizivi97.act === arguments[0]", "the act " + act, act)

    def last_show_ms(self, browser):
        return browser.script("const f = window.zizivi97.frames; return f.length ? f[f.length - 1].show_ms : -1")

    def logo_frame_ms(self, browser, first_frame=0):
        """Page times of a show's first frame (the frame numbered
        first_frame) and of its logo's first frame, once drawn."""
        frames = browser.wait_for("""
            const frames = window.zizivi97.frames.slice(arguments[0]);
            return frames.some(frame => frame.show_ms >= arguments[1]) && frames;""",
            "the logo's first frame", first_frame, ACT1_MS)
        return frames[0]["page_ms"], next(frame["page_ms"] for frame in frames if frame["show_ms"] >= ACT1_MS)

    def assert_ends_with_credits(self, browser):
        self.wait_for_act(browser, "credits")
        browser.wait_for("return window.zizivi97.exitCode === 0", "the end of the show")
        self.assertEqual(browser.script("return document.getElementById('status').textContent"),
                         "The show has ended.")
        self.assertEqual(browser.script("return [document.title, document.documentElement.dataset.exitCode]"),
                         ["zizivi97: the show has ended", "0"])
        self.assertIn("credits", browser.script("return document.getElementById('view').getAttribute('aria-label')"))

    def test_picture_matches_the_native_one(self):
        title = native_still(3000)
        with self.browser() as browser:
            browser.open()
            browser.wait_for("return window.zizivi97.frames.length > 0", "the first frame")
            first_frame_ms = browser.script("return window.zizivi97.frames[0].page_ms")
            # A screenshot may show the page as it was a while back (Firefox's
            # often does), so each is taken well into its picture.
            browser.wait_for("return performance.now() > arguments[0]", "a second of the title",
                             first_frame_ms + SCREENSHOT_LAG_MS)
            title_match = cell_match(browser.screenshot(), self.view_box(browser), title)
            self.assertLess(self.last_show_ms(browser), TITLE_HOLD_MS, "the title was over before the screenshot")

            # The ripple changes the picture every 5 ms, and the screenshot
            # may be of a frame a while back: it must show one of the logo's
            # pictures, which repeat every cycle.
            browser.wait_for("const f = window.zizivi97.frames;"
                             "return window.zizivi97.act === 'logo' && f[f.length - 1].show_ms > arguments[0]",
                             "the rippling logo", ACT1_MS + SCREENSHOT_LAG_MS)
            shot = browser.screenshot()
            box = self.view_box(browser)
            logo_match = max(cell_match(shot, box, native_still(ACT1_MS + step_ms + RIPPLE_STEP_MS // 2))
                             for step_ms in range(0, CYCLE_MS, RIPPLE_STEP_MS))
            self.assertEqual(browser.console_messages(), [])
        print(f"{ENGINE}: first frame {first_frame_ms:.0f} ms after opening; cell centres matching the "
              f"native stills: title {100 * title_match:.1f} %, logo {100 * logo_match:.1f} %")
        self.assertGreaterEqual(title_match, LEAST_CELL_MATCH)
        self.assertGreaterEqual(logo_match, LEAST_CELL_MATCH)

    def test_hidden_page_pauses_the_show(self):
        title = native_still(3000).tobytes()
        with self.browser() as browser:
            browser.open()
            browser.wait_for("return window.zizivi97.frames.length > 0", "the title")
            browser.script("window.visibility = []; document.addEventListener('visibilitychange', "
                           "() => window.visibility.push(document.visibilityState))")
            hidden_at_ms = browser.script("return performance.now()")
            browser.hide_page()
            time.sleep(HIDDEN_S)  # the time the page is away is what is tested
            browser.show_page()
            browser.wait_for("return document.visibilityState === 'visible'", "the page seen again")
            shown_at_ms = browser.script("return performance.now()")
            self.assertEqual(browser.script("return window.visibility"), ["hidden", "visible"])
            self.assertEqual(browser.script("return window.zizivi97.act"), "title")
            self.assertLess(self.last_show_ms(browser), TITLE_HOLD_MS)
            self.assertEqual(self.picture(browser), title)

            # The show goes on where it was: the logo comes as late as the
            # page was hidden.
            first_ms, logo_ms = self.logo_frame_ms(browser)
            self.assertAlmostEqual(logo_ms - first_ms, ACT1_MS + (shown_at_ms - hidden_at_ms),
                                   delta=TIMING_DELTA_MS)

    def test_gestures_are_not_the_key(self):
        with self.browser() as browser:
            browser.open()
            self.wait_for_act(browser, "title")
            self.assertEqual(browser.script("return document.getElementById('status').textContent"), "")
            view_x, view_y = browser.centre_of("view")
            # A double click toggles full screen (or the full window), the
            # button leaves it; F11; a click during the title: none is the
            # show's key.
            browser.click(view_x, view_y, count=2)
            self.wait_for_filling(browser, True)
            browser.press("F11")
            browser.click(*browser.centre_of("full"))
            self.wait_for_filling(browser, False)
            browser.click(view_x, view_y)
            # The button from the keyboard: Tab to it, Enter, twice.
            for filling in [True, False]:
                self.tab_to(browser, "full")
                browser.activate_focused_control()
                self.wait_for_filling(browser, filling)

            self.wait_for_act(browser, "logo")
            self.assertEqual(browser.script("return document.getElementById('status').textContent"), HINT)
            self.assertIn("logo", browser.script("return document.getElementById('view').getAttribute('aria-label')"))
            browser.click(view_x, view_y, count=2)
            self.wait_for_filling(browser, True)
            browser.wait_for("const f = window.zizivi97.frames; return f[f.length - 1].show_ms > arguments[0]",
                             "three ripple cycles", ACT1_MS + 3 * CYCLE_MS + 100)
            self.assertEqual(browser.script("return window.zizivi97.act"), "logo",
                             "a gesture ended the logo")
            # A key after the button was clicked is the show's again.
            browser.click(*browser.centre_of("full"))
            self.wait_for_filling(browser, False)
            browser.press("Space")
            self.assert_ends_with_credits(browser)

    def tab_to(self, browser, control_id):
        """Presses Tab until the control has the focus: it is one of the
        page's few controls."""
        for _ in range(4):
            if browser.script("return document.activeElement.id") == control_id:
                return
            browser.press("Tab")
        self.assertEqual(browser.script("return document.activeElement.id"), control_id)

    def wait_for_filling(self, browser, filling):
        browser.wait_for("return document.documentElement.classList.contains('filling') === arguments[0]",
                         "full screen" if filling else "no full screen", filling)

    def test_play_again_plays_the_show_from_the_title(self):
        title = native_still(3000).tobytes()
        with self.browser() as browser:
            browser.open()
            self.wait_for_act(browser, "title")
            browser.press("Space")  # waits for the logo, which then lasts one cycle
            self.assert_ends_with_credits(browser)
            self.assertEqual(browser.script("const b = document.getElementById('play');"
                                            "return [b.tagName, b.textContent, b.hidden]"),
                             ["BUTTON", "Play again", False])
            # A stray click on the picture leaves the credits: three blinks
            # of the cursor later the show has still ended.
            drawn = browser.script("return window.zizivi97.framesDrawn")
            browser.click(*browser.centre_of("view"))
            browser.wait_for("return window.zizivi97.framesDrawn > arguments[0] + 3", "the cursor blinking", drawn)
            self.assertEqual(browser.script("return [window.zizivi97.act, window.zizivi97.exitCode]"),
                             ["credits", 0], "a click played the show again")
            ended_at = browser.script("return window.zizivi97.frames.length")  # then the cursor blinks
            self.tab_to(browser, "play")
            browser.activate_focused_control()

            again_at = browser.wait_for("""
                const at = window.zizivi97.frames.findIndex((frame, index) => index >= arguments[0] &&
                                                                              frame.show_ms < 1000);
                return at >= 0 && at + 1;""", "the show again", ended_at) - 1
            self.assertEqual(browser.script("return [window.zizivi97.act, window.zizivi97.exitCode, "
                                            "document.getElementById('play').hidden]"), ["title", None, True])
            self.assertEqual(browser.script("return [document.title, document.getElementById('status').textContent, "
                                            "'exitCode' in document.documentElement.dataset]"),
                             ["zizivi97", "Playing again from the title.", False])
            self.assertEqual(self.picture(browser), title)
            first_ms, logo_ms = self.logo_frame_ms(browser, again_at)
            self.assertAlmostEqual(logo_ms - first_ms, ACT1_MS, delta=TIMING_DELTA_MS)
            # The Enter that played it is not waiting to end the logo.
            browser.wait_for("const f = window.zizivi97.frames; return f[f.length - 1].show_ms > arguments[0]",
                             "a second ripple cycle", ACT1_MS + CYCLE_MS + 100)
            self.assertEqual(browser.script("return window.zizivi97.act"), "logo")

    def test_every_screen(self):
        """The title (and a turn during it), then the logo and the credits
        at every screen, each also in full screen, against the native stills
        by each cell's mean colour."""
        title = cell_means(native_still(3000))
        logo = [cell_means(native_still(ACT1_MS + step_ms + RIPPLE_STEP_MS // 2))
                for step_ms in range(0, CYCLE_MS, RIPPLE_STEP_MS)]
        credits = cell_means(native_still())
        first, turned = SCREENS[0], SCREENS[1]
        with self.browser(width=first["width"], height=first["height"]) as browser:
            browser.set_screen(first["width"], first["height"], first["ratio"])
            browser.open()
            for screen in [first, turned]:
                self.assert_screen_shows(browser, screen, False, [title])
            self.assertEqual(browser.script("return window.zizivi97.act"), "title",
                             "the title was over before it was seen on both screens")
            self.wait_for_act(browser, "logo")
            for screen in SCREENS:
                for filling in [False, True]:
                    self.assert_screen_shows(browser, screen, filling, logo)
            browser.press("Space")
            self.assert_ends_with_credits(browser)
            for screen in SCREENS:
                for filling in [False, True]:
                    self.assert_screen_shows(browser, screen, filling, [credits])
            # Full screen asked by a script, not a user, is refused (the
            # page then fills the window), and some browsers log that.
            self.assertEqual([message for message in browser.console_messages()
                              if "requestFullscreen" not in message], [])

    def assert_screen_shows(self, browser, screen, filling, pictures):
        """Sets the screen and full screen (or the full window) on or off,
        then waits for one of the pictures (as cell_means) in the view."""
        what = f"{screen['name']}{' in full screen' if filling else ''}"
        browser.set_screen(screen["width"], screen["height"], screen["ratio"])
        # A window resized by the driver leaves full screen first, and the page
        # hears of it a frame later: toggling before then would enter it again.
        browser.wait_for("""return document.documentElement.classList.contains('filling') ===
                                   (Boolean(document.fullscreenElement) || window.zizivi97.fullWindow)""",
                         "the page told of full screen as it stands")
        if browser.script("return document.documentElement.classList.contains('filling')") != filling:
            browser.script("window.zizivi97.toggleFullScreen()")
            self.wait_for_filling(browser, filling)
        layout = browser.wait_for("""
            const view = document.getElementById('view'), box = view.getBoundingClientRect();
            const ratio = devicePixelRatio, room = document.documentElement;
            const bar = document.getElementById('bar').getBoundingClientRect();
            // A canvas pixel to each device pixel, the whole width or the
            // whole height (less the bar unless filling) taken.
            // (or to the device pixels the browser snapped it to).
            const sharp = Math.abs(view.width - box.width * ratio) < 1.5 &&
                          Math.abs(view.height - box.height * ratio) < 1.5;
            const below = arguments[0] ? 0 : bar.height;
            const fits = Math.abs(box.width - room.clientWidth) <= 1 ||
                         Math.abs(box.height + below - room.clientHeight) <= 1;
            return sharp && fits && view.width > 0 && [view.width, view.height];""",
                                  f"the picture laid out on the {what}", filling)
        best = [0]

        def shown():
            # At a pixel ratio that is not whole (2.625) the browser may place
            # the view a device pixel off the box it reports.
            shot, (left, top, width, height) = browser.screenshot(), self.view_box(browser)
            for dx, dy in itertools.product([0, -1, 1], repeat=2):
                means = cell_means(shot, (left + dx, top + dy, width, height))
                best[0] = max(best[0], max(cell_mean_match(means, picture) for picture in pictures))
            return best[0] >= LEAST_CELL_MEAN_MATCH
        try:
            browsers.wait_until(shown, f"the picture on the {what}")
        except AssertionError:
            self.fail(f"{ENGINE}, {what} ({layout[0]} x {layout[1]} device pixels): at best "
                      f"{100 * best[0]:.1f} % of the cells match the native picture")
        print(f"{ENGINE}, {what}: {layout[0]} x {layout[1]}, {100 * best[0]:.1f} % of cells", flush=True)

    def test_phone_upright_and_sideways(self):
        with self.browser(width=PHONE_UPRIGHT[0], height=PHONE_UPRIGHT[1]) as browser:
            browser.set_viewport(*PHONE_UPRIGHT)
            browser.open()
            self.wait_for_act(browser, "logo")
            for asked in [PHONE_UPRIGHT, PHONE_SIDEWAYS]:
                width, height = browser.set_viewport(*asked)
                layout = browser.wait_for("""
                    const view = document.getElementById('view'), status = document.getElementById('status');
                    const box = view.getBoundingClientRect(), bar = document.getElementById('bar').getBoundingClientRect();
                    // As large as fits: as wide as the page, or as tall with the bar beneath.
                    const fits = Math.abs(box.width - innerWidth) <= 1 ||
                                 Math.abs(box.height + bar.height - innerHeight) <= 1;
                    if (innerWidth !== arguments[0] || !fits) return null;
                    return {left: box.left, top: box.top, width: box.width, height: box.height, bar_bottom: bar.bottom,
                            canvas: [view.width, view.height], page: [innerWidth, innerHeight],
                            hint_fits: status.scrollWidth <= status.clientWidth,
                            hint_lines: status.clientHeight / parseFloat(getComputedStyle(status).lineHeight),
                            hint: status.textContent};""", f"the picture laid out in {width} x {height}", width)
                with self.subTest(viewport=(width, height)):
                    self.assertAlmostEqual(layout["width"] / layout["height"], 4 / 3, delta=0.01)
                    if width < height:
                        self.assertAlmostEqual(layout["width"], width, delta=1, msg=layout)
                    else:
                        self.assertGreater(layout["height"], 0.85 * height, layout)
                    self.assertLessEqual(layout["bar_bottom"], height + 0.5, layout)
                    self.assertEqual(layout["hint"], HINT)
                    self.assertTrue(layout["hint_fits"], layout)
                    self.assertLess(layout["hint_lines"], 1.5, layout)
            if ENGINE == "chromium":
                browser.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True})
                browser.tap(*browser.centre_of("view"))
            else:
                browser.click(*browser.centre_of("view"))
            self.assert_ends_with_credits(browser)

    # Helpers for exact pictures.

    def picture(self, browser):
        """The page's 720 x 400 picture, as the renderer drew it."""
        return data_url_image(
            browser.script("return document.getElementById('picture').toDataURL('image/png')")).tobytes()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="zizivi97-player-test-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    # What is the same in every engine is tried in Chromium only: the page's
    # head and size, an embedding frame and the URL options.

    def test_head_icon_and_preview_picture(self):
        with open(PAGE, "rb") as page_file:
            page_bytes = page_file.read()
        self.assertLess(len(gzip.compress(page_bytes, 9)), 64 * 1024, "the page is too large")
        with self.browser() as browser:
            browser.open()
            head = browser.script("""
                const meta = name => { const m = document.querySelector(`meta[name="${name}"], meta[property="${name}"]`);
                                       return m ? m.content : null; };
                return {description: meta('description'), og_title: meta('og:title'),
                        og_description: meta('og:description'), og_image: meta('og:image'),
                        card: meta('twitter:card'), icon: document.querySelector('link[rel=icon]').href};""")
            self.assertEqual(browser.console_messages(), [])
        for field in ["description", "og_title", "og_description"]:
            self.assertGreater(len(head[field] or ""), 10, field)
        self.assertEqual(head["card"], "summary_large_image")
        preview_path = os.path.join(os.path.dirname(os.path.abspath(PAGE)), head["og_image"])
        self.assertTrue(os.path.exists(preview_path), "no preview picture beside the page")

        # The icon: the logo's raster, a cell's centre to an icon pixel.
        icon, logo = data_url_image(head["icon"]), native_still(ICON_AT_MS)
        self.assertEqual(icon.size, (64, 64))
        for row in range(24):
            for x in range(64):
                column = x + 5
                self.assertEqual(icon.getpixel((x, 8 + 2 * row)), logo.getpixel((column * 9 + 4, row * 16 + 8)),
                                 f"icon pixel {x}, {8 + 2 * row}")
        # The preview: the title in the 4:3 shape, centred on 1200 x 630.
        with Image.open(preview_path) as preview:
            preview = preview.convert("RGB")
        self.assertEqual(preview.size, (1200, 630))
        self.assertGreaterEqual(cell_match(preview, (180, 0, 840, 630), native_still(3000)), LEAST_CELL_MATCH)

    def test_a_stopped_program_says_so(self):
        for stop in STOPS:
            with self.subTest(cause=stop["cause"]), self.browser() as browser:
                before = stop["before"] and browser.driver.execute_cdp_cmd(
                    "Page.addScriptToEvaluateOnNewDocument", {"source": stop["before"]})["identifier"]
                browser.open()
                if stop["during"]:
                    self.wait_for_act(browser, "title")
                    browser.script(stop["during"])
                words = browser.wait_for("""
                    const box = document.getElementById('stopped');
                    return !box.hidden && box.getBoundingClientRect().width > 0 && box.textContent;""",
                                         "words where the picture was")
                self.assertIn(stop["words"], words)
                self.assertIn("Start again", words)
                self.assertEqual(browser.script("""
                    const [a, b] = ['stopped', 'view'].map(id => document.getElementById(id).getBoundingClientRect());
                    return [a.left, a.top, a.width, a.height].map(Math.round).join() ===
                           [b.left, b.top, b.width, b.height].map(Math.round).join();"""), True)
                if before:
                    browser.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                                   {"identifier": before})
                browser.click(*browser.centre_of("restart"))
                self.wait_for_act(browser, "title")
                self.assertTrue(browser.script("return document.getElementById('stopped').hidden"))

    def test_loop_plays_round_after_round(self):
        title = native_still(3000).tobytes()
        with self.browser() as browser:
            browser.open(query="?loop")
            self.wait_for_act(browser, "title")

            def acts():
                return [(act["act"], act["page_ms"]) for act in browser.script("return window.zizivi97.acts")]

            # The first round with no key: its logo ends by itself.
            browser.wait_for("return window.zizivi97.acts.length === 4", "the second round's title",
                             timeout_s=LOOP_ROUND_MS / 1000 + browsers.WAIT_S)
            browsers.wait_until(lambda: self.picture(browser) == title, "the title picture again")
            self.assertEqual([act for act, _ in acts()], ["title", "logo", "credits", "title"])
            [(_, title_ms), (_, logo_ms), (_, credits_ms), (_, again_ms)] = acts()
            for (name, at_ms), expected_ms in [(("logo", logo_ms), ACT1_MS),
                                               (("credits", credits_ms), ACT1_MS + LOOP_RIPPLE_CYCLES * CYCLE_MS),
                                               (("title again", again_ms), LOOP_ROUND_MS)]:
                # The ripple's thousands of short waits drift on a busy machine.
                self.assertAlmostEqual(at_ms - title_ms, expected_ms, delta=TIMING_DELTA_MS + expected_ms / 20,
                                       msg=name)

            # The second round: a key during the logo ends it at the end of
            # that cycle, as in the show, and the loop goes on.
            self.wait_for_act(browser, "logo")
            self.assertEqual(browser.script("return document.getElementById('status').textContent"), HINT)
            browser.press("Space")
            self.wait_for_act(browser, "credits")
            self.assertEqual(browser.script("return document.getElementById('status').textContent"), "",
                             "the hint stayed after the logo")
            browser.wait_for("return window.zizivi97.acts.length === 7", "the third round's title",
                             timeout_s=LOOP_CREDITS_MS / 1000 + browsers.WAIT_S)
            [(_, logo_ms), (_, credits_ms), (_, again_ms)] = acts()[-3:]
            self.assertEqual([act for act, _ in acts()[-3:]], ["logo", "credits", "title"])
            self.assertLess(credits_ms - logo_ms, 4 * CYCLE_MS + TIMING_DELTA_MS, "the key did not end the logo")
            self.assertAlmostEqual(again_ms - credits_ms, LOOP_CREDITS_MS, delta=TIMING_DELTA_MS)
            self.assertIsNone(browser.script("return window.zizivi97.exitCode"))
            self.assertEqual(browser.console_messages(), [])

    def test_embedded_in_a_frame_it_starts_on_a_click_and_takes_keys(self):
        embedding = os.path.join(self.folder, "embedding.html")
        with open(embedding, "w") as out:
            out.write(f'<!doctype html><title>embedding</title><p>Above the frame</p>'
                      f'<iframe id="player" src="file://{os.path.abspath(PAGE)}?autoplay=0" width="640" '
                      f'height="520" allow="fullscreen" title="zizivi97"></iframe>')
        with self.browser() as browser:
            browser.open(url="file://" + embedding)
            frame = browser.driver.find_element("id", "player")
            browser.driver.switch_to.frame(frame)
            browser.wait_for("return window.zizivi97 && window.zizivi97.act === 'waiting' && "
                             "!document.getElementById('play').hidden", "the page waiting for a click")
            self.assertEqual(browser.script("return window.zizivi97.frames.length"), 0)
            browser.driver.find_element("id", "view").click()
            self.wait_for_act(browser, "logo")
            browser.press("Space")
            self.assert_ends_with_credits(browser)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True, choices=browsers.ENGINES)
    parser.add_argument("--page", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--node-folder", default="")
    arguments, rest = parser.parse_known_args()
    ENGINE, PAGE, NATIVE, NODE_FOLDER = arguments.engine, arguments.page, arguments.native, arguments.node_folder
    if not os.path.exists(PAGE):
        sys.exit(f"player_test.py: {PAGE} does not exist: build it with ./dev web")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
