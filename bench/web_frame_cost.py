#!/usr/bin/python3
"""The web page's frame cost during the rippling logo, in headless Chromium
on this machine: presented frames a second (animation frames the browser
ran), drawn frames a second (the page's own), and main-thread time a frame
(Chromium's task time over the animation frames), for each screen.

    bench/web_frame_cost.py [--page build-web/zizivi97.html] [--seconds 5]
"""

import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browsers  # noqa: E402

ACT1_MS = 6278
# Name, CSS pixels of the viewport, device pixels a CSS pixel.
SCREENS = [("1000 x 800 (a 1000 x 750 picture)", 1000, 800, 1), ("3840 x 2160, 4K", 3840, 2160, 1)]


def task_seconds(driver):
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return next(metric["value"] for metric in metrics if metric["name"] == "TaskDuration")


def measure(page, width, height, ratio, seconds):
    home = tempfile.mkdtemp(prefix="zizivi97-bench-")
    driver = browsers.start_chromium(home, width, height)
    try:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})
        driver.execute_cdp_cmd("Performance.enable", {})
        driver.get("file://" + os.path.abspath(page))
        browsers.wait_until(lambda: driver.execute_script(
            "const f = window.zizivi97.frames; return f.length && f[f.length - 1].show_ms > arguments[0]",
            ACT1_MS + 1000), "the rippling logo")
        driver.execute_script("""
            window.benchFrames = 0;
            (function count() { window.benchFrames += 1; requestAnimationFrame(count); })();""")
        start = driver.execute_script("return [performance.now(), window.benchFrames, "
                                      "window.zizivi97.framesDrawn || window.zizivi97.frames.length]")
        task_start = task_seconds(driver)
        time.sleep(seconds)  # the measuring time itself
        end = driver.execute_script("return [performance.now(), window.benchFrames, "
                                    "window.zizivi97.framesDrawn || window.zizivi97.frames.length]")
        task_s = task_seconds(driver) - task_start
        view = driver.execute_script("const v = document.getElementById('view'); return [v.width, v.height]")
        elapsed_s = (end[0] - start[0]) / 1000
        presented, drawn = end[1] - start[1], end[2] - start[2]
        return view, presented / elapsed_s, drawn / elapsed_s, 1000 * task_s / max(presented, 1)
    finally:
        driver.quit()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    parser.add_argument("--page", default=os.path.join(root, "build-web", "zizivi97.html"))
    parser.add_argument("--seconds", type=float, default=5)
    arguments = parser.parse_args()
    print(f"{'screen':36} {'view (device px)':>17} {'presented/s':>12} {'drawn/s':>8} {'main thread/frame':>18}")
    for name, width, height, ratio in SCREENS:
        try:
            view, presented, drawn, task_ms = measure(arguments.page, width, height, ratio, arguments.seconds)
        except AssertionError as failure:
            print(f"{name:36} no logo: {failure}", flush=True)
            continue
        print(f"{name:36} {view[0]:>8} x {view[1]:<6} {presented:>12.1f} {drawn:>8.1f} {task_ms:>15.2f} ms", flush=True)


if __name__ == "__main__":
    main()
