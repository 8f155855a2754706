#!/usr/bin/python3
"""Takes the README's screenshots of the web page, as headless Chromium shows
it from disk during the rippling logo: docs/web-page.png at 800 x 640 (a
desktop window) and docs/web-phone.png at 390 x 844 (a phone held upright).
    tools/web-screenshot.py [PAGE]    (default: build-web/zizivi97.html)
Needs chromium, chromium-driver and python3-selenium (tools/packages-test.txt)."""

import os
import shutil
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

RIPPLE_SHOW_MS = 6600  # a moment into the logo's first rising half
SHOTS = [("docs/web-page.png", 800, 640, False), ("docs/web-phone.png", 390, 844, True)]

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
page = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build-web/zizivi97.html"))
if not os.path.exists(page):
    sys.exit(f"no {page}: build it with ./dev web")

home = tempfile.mkdtemp(prefix="zizivi97-screenshot-")
options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for argument in ["--headless=new", "--disable-gpu", "--disable-dev-shm-usage", "--hide-scrollbars",
                 "--user-data-dir=" + os.path.join(home, "profile")]:
    options.add_argument(argument)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver", env=dict(os.environ, HOME=home)),
                          options=options)
try:
    for path, width, height, phone in SHOTS:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": phone})
        driver.get("file://" + page)
        WebDriverWait(driver, 20, poll_frequency=0.01).until(lambda d: d.execute_script(
            "const f = window.zizivi97.frames; return f.length && f[f.length - 1].show_ms >= arguments[0]",
            RIPPLE_SHOW_MS))
        driver.save_screenshot(os.path.join(root, path))
finally:
    driver.quit()
    shutil.rmtree(home, ignore_errors=True)
