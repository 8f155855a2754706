"""The three browser engines Debian ships, behind one small interface, for
the page's tests: Chromium (chromium-driver), Firefox ESR (puppeteer-core
over WebDriver BiDi, through firefox/bridge.cjs) and WebKitGTK
(WebKitWebDriver driving MiniBrowser on a private Xvfb).

Coordinates are CSS pixels of the page's viewport; screenshots are of the
viewport, in device pixels.
"""

import base64
import io
import json
import os
import shutil
import subprocess
import tempfile
import time

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service as ChromeService
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.webkitgtk.options import Options as WebKitGTKOptions

ENGINES = ("chromium", "firefox", "webkit")
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
# Longest wait for something a browser is about to do.
WAIT_S = 30

# Key names as each driver spells them.
SELENIUM_KEYS = {"Space": " ", "Enter": Keys.ENTER, "Tab": Keys.TAB, "F11": Keys.F11,
                 "Escape": Keys.ESCAPE}


def wait_until(condition, what, timeout_s=WAIT_S):
    deadline = time.monotonic() + timeout_s
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("waited in vain for " + what)
        time.sleep(0.02)


def decode_png(data):
    with Image.open(io.BytesIO(data)) as image:
        return image.convert("RGB")


def start_chromium(home, width, height):
    """Headless Chromium with its profile and HOME in `home`, driven by chromedriver."""
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for argument in ["--headless=new", "--disable-gpu", "--hide-scrollbars",
                     "--disable-dev-shm-usage",  # containers have a small /dev/shm
                     "--user-data-dir=" + os.path.join(home, "profile"), f"--window-size={width},{height}"]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # the sandbox refuses to run as root
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = ChromeService(shutil.which("chromedriver") or "/usr/bin/chromedriver",
                            env=dict(os.environ, HOME=home))
    return webdriver.Chrome(service=service, options=options)


def native_still(native, at_ms=None, key_at_ms=60_000):
    """The native program's picture at show time at_ms (by default the last),
    with the key that ends the logo at key_at_ms, as a PIL image."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "still.png")
        command = [native, "--record", path, "--key-at", str(key_at_ms)]
        if at_ms is not None:
            command += ["--at", str(at_ms)]
        subprocess.run(command, check=True, capture_output=True, timeout=60)
        with Image.open(path) as image:
            return image.convert("RGB")


class Xvfb:
    """A private X server; the display it took is read from -displayfd."""

    def __init__(self):
        ready, write_end = os.pipe()
        self.process = subprocess.Popen(
            # Room for a 4K window, and for a phone's device pixels upright.
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "3900x2700x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(ready) as lines:
            number = lines.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class Browser:
    """One browser of an engine, with a profile and HOME of its own."""

    def __init__(self, engine, page, node_folder, width=1000, height=800):
        self.engine, self.page, self.node_folder = engine, page, node_folder
        self.width, self.height = width, height

    def __enter__(self):
        self.home = tempfile.mkdtemp(prefix="zizivi97-" + self.engine + "-")
        try:
            getattr(self, "_start_" + self.engine)()
        except BaseException:
            shutil.rmtree(self.home, ignore_errors=True)
            raise
        return self

    def __exit__(self, *_):
        try:
            if self.engine == "firefox":
                self._bridge("quit")
                self.bridge.stdin.close()
                self.bridge.wait(timeout=30)
                self.bridge.stdout.close()
            else:
                self.driver.quit()
        finally:
            if self.engine == "webkit":
                self.xvfb.close()
            shutil.rmtree(self.home, ignore_errors=True)

    # Starting each engine.

    def _start_chromium(self):
        self.driver = start_chromium(self.home, self.width, self.height)

    def _start_firefox(self):
        self.bridge = subprocess.Popen(
            ["node", os.path.join(os.path.dirname(os.path.abspath(__file__)), "firefox", "bridge.cjs"),
             self.node_folder], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self._bridge("launch", width=self.width, height=self.height, home=self.home)

    def _start_webkit(self):
        self.xvfb = Xvfb()
        # WebKitWebDriver takes its environment from this process.
        os.environ.update(DISPLAY=self.xvfb.display, HOME=self.home)
        options = WebKitGTKOptions()
        options.binary_location = MINIBROWSER
        options.add_argument("--automation")
        self.driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", options=options)
        self.set_viewport(self.width, self.height)

    def _bridge(self, command, **arguments):
        self.bridge.stdin.write(json.dumps(dict(command=command, **arguments)) + "\n")
        self.bridge.stdin.flush()
        answer = self.bridge.stdout.readline()
        if not answer:
            raise RuntimeError("the Firefox bridge ended")
        answer = json.loads(answer)
        if "error" in answer:
            raise RuntimeError("Firefox: " + answer["error"])
        return answer["result"]

    # What the tests do.

    def open(self, url=None, query=""):
        url = url or "file://" + os.path.abspath(self.page) + query
        if self.engine == "firefox":
            self._bridge("open", url=url)
        else:
            self.driver.get(url)

    def script(self, code, *arguments):
        if self.engine == "firefox":
            return self._bridge("script", code=code, args=list(arguments))
        return self.driver.execute_script(code, *arguments)

    def wait_for(self, code, what, *arguments, timeout_s=WAIT_S):
        """Waits until the script `code` returns something true, and returns it."""
        return wait_until(lambda: self.script(code, *arguments), what, timeout_s)

    def screenshot(self):
        if self.engine == "firefox":
            return decode_png(base64.b64decode(self._bridge("screenshot")))
        return decode_png(self.driver.get_screenshot_as_png())

    def set_viewport(self, width, height):
        """The page's viewport in CSS pixels (the browser's window around
        it); returns the size it got, which in WebKitGTK may be wider: its
        MiniBrowser window is at least 447 pixels wide."""
        if self.engine == "firefox":
            self._bridge("viewport", width=width, height=height)
        elif self.engine == "chromium":
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        else:
            # The window's frame is whatever the window has beyond the viewport,
            # read once the page has seen the window take its new height: on a
            # busy machine the resize lands a while after it is asked for.
            # Out of full screen too, which the resize leaves first: until the
            # page has laid out again, innerHeight is still the screen's.
            self.driver.set_window_size(width, height)
            frame = wait_until(
                lambda: self.script(f"""return outerHeight === {height} && !document.fullscreenElement &&
                                            innerHeight <= outerHeight && [outerHeight - innerHeight]"""),
                f"a window {height} high")[0]
            self.driver.set_window_size(width, height + frame)
        return wait_until(lambda: (lambda size: size[1] == height and size[0] >= width and size)(
            self.script("return [innerWidth, innerHeight]")), f"a {width} x {height} viewport")

    def set_screen(self, width, height, ratio):
        """A screen of width x height CSS pixels at `ratio` device pixels a
        CSS pixel. WebKitGTK's MiniBrowser takes no pixel ratio: there the
        viewport has the screen's device pixels at one a CSS pixel."""
        if self.engine == "webkit":
            self.set_viewport(round(width * ratio), round(height * ratio))
            return
        if self.engine == "firefox":
            self._bridge("viewport", width=width, height=height, ratio=ratio)
        else:
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})
        wait_until(lambda: self.script("return [innerWidth, innerHeight, devicePixelRatio]") ==
                   [width, height, ratio], f"a {width} x {height} viewport at {ratio}")

    def press(self, key):
        """One key, by its DOM name: "Space", "Enter", "Tab", "F11", "Escape"."""
        if self.engine == "firefox":
            self._bridge("press", keys=[" " if key == "Space" else key])
        else:
            ActionChains(self.driver).send_keys(SELENIUM_KEYS[key]).perform()

    def activate_focused_control(self):
        """Enter on the focused control. Firefox does not activate a button
        for the keys its WebDriver BiDi makes up (not even on a bare page),
        so there the control is clicked instead."""
        if self.engine != "firefox":
            self.press("Enter")
            return
        self.click(*self.script("const box = document.activeElement.getBoundingClientRect();"
                                "return [box.left + box.width / 2, box.top + box.height / 2]"))

    def click(self, x, y, count=1):
        if self.engine == "firefox":
            self._bridge("click", x=x, y=y, count=count)
            return
        mouse = PointerInput(interaction.POINTER_MOUSE, "mouse")
        actions = ActionBuilder(self.driver, mouse=mouse)
        actions.pointer_action.move_to_location(int(x), int(y))
        for _ in range(count):
            actions.pointer_action.click()
        actions.perform()

    def tap(self, x, y):
        if self.engine == "firefox":
            self._bridge("tap", x=x, y=y)
            return
        finger = PointerInput(interaction.POINTER_TOUCH, "finger")
        actions = ActionBuilder(self.driver, mouse=finger)
        actions.pointer_action.move_to_location(int(x), int(y)).pointer_down().pointer_up()
        actions.perform()

    def centre_of(self, element_id):
        box = self.script("const box = document.getElementById(arguments[0]).getBoundingClientRect();"
                          "return [box.left + box.width / 2, box.top + box.height / 2]", element_id)
        return box[0], box[1]

    def hide_page(self):
        """Puts another tab over the page (WebKitGTK: unmaps its window, as
        minimising does)."""
        if self.engine == "firefox":
            self._bridge("openTabOver")
        elif self.engine == "chromium":
            self.page_handle = self.driver.current_window_handle
            self.driver.switch_to.new_window("tab")
        else:
            self._map_windows("windowunmap")

    def show_page(self):
        if self.engine == "firefox":
            self._bridge("closeTabOver")
        elif self.engine == "chromium":
            self.driver.close()
            self.driver.switch_to.window(self.page_handle)
        else:
            self._map_windows("windowmap")

    def _map_windows(self, command):
        windows = subprocess.run(["xdotool", "search", "--class", "MiniBrowser"], capture_output=True,
                                 text=True, check=True).stdout.split()
        for window in windows:
            subprocess.run(["xdotool", command, window], check=True)

    def console_messages(self):
        """What the page logged and every failed request (WebKitGTK's driver
        gives no log: nothing there)."""
        if self.engine == "firefox":
            return self._bridge("messages")
        if self.engine == "chromium":
            return [entry["message"] for entry in self.driver.get_log("browser")
                    if "willReadFrequently" not in entry["message"]]
        return []
