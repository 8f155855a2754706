#!/usr/bin/python3
"""The web page on a loop (?loop) in headless Chromium, its memory watched:
the JavaScript heap after a garbage collection, the program's WebAssembly
memory and what the page keeps of its frames and acts, every --every-s of
the page's time, for --minutes (an hour by default). It fails when any of
them outgrows its bound: the heap by more than --heap-growth-kb over the
first reading, the program's memory beyond its fixed 16 MiB, the lists
beyond twice what the page keeps of them.

    bench/web_soak.py [--page build-web/zizivi97.html] [--minutes 60]

ctest runs it short (--until-frames: until the page has drawn enough frames
to have dropped old ones from its list at least once).
"""

import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browsers  # noqa: E402

PROGRAM_MEMORY_BYTES = 16 * 1024 * 1024
FRAMES_KEPT, ACTS_KEPT = 1024, 64


def reading(driver):
    driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
    heap = driver.execute_cdp_cmd("Runtime.getHeapUsage", {})["usedSize"]
    page_ms, frames, acts, drawn, program = driver.execute_script(
        "const page = window.zizivi97; return [performance.now(), page.frames.length, page.acts.length, "
        "page.framesDrawn, HEAPU8.length]")
    return {"page_s": page_ms / 1000, "heap_kb": heap / 1024, "frames": frames, "acts": acts,
            "drawn": drawn, "program_bytes": program}


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", default=os.path.join(root, "build-web", "zizivi97.html"))
    parser.add_argument("--minutes", type=float, default=60)
    parser.add_argument("--until-frames", type=int, default=0,
                        help="stop once the page has drawn this many frames")
    parser.add_argument("--every-s", type=float, default=60)
    parser.add_argument("--heap-growth-kb", type=float, default=1024)
    arguments = parser.parse_args()

    home = tempfile.mkdtemp(prefix="zizivi97-soak-")
    driver = browsers.start_chromium(home, 1000, 800)
    failures = []
    try:
        driver.get("file://" + os.path.abspath(arguments.page) + "?loop")
        browsers.wait_until(lambda: driver.execute_script("return window.zizivi97.framesDrawn > 0"),
                            "the first frame")
        first = reading(driver)
        print(f"{'page s':>8} {'JS heap KB':>11} {'frames kept':>12} {'acts kept':>10} {'drawn':>8} "
              f"{'program MiB':>12}", flush=True)
        now, last = first, None
        while True:
            print(f"{now['page_s']:8.0f} {now['heap_kb']:11.0f} {now['frames']:12} {now['acts']:10} "
                  f"{now['drawn']:8} {now['program_bytes'] / 1048576:12.1f}", flush=True)
            if now["heap_kb"] > first["heap_kb"] + arguments.heap_growth_kb:
                failures.append(f"the JavaScript heap grew to {now['heap_kb']:.0f} KB")
            if now["program_bytes"] != PROGRAM_MEMORY_BYTES:
                failures.append(f"the program's memory is {now['program_bytes']} bytes")
            if now["frames"] >= 2 * FRAMES_KEPT or now["acts"] >= 2 * ACTS_KEPT:
                failures.append(f"the page keeps {now['frames']} frames and {now['acts']} acts")
            done = (now["drawn"] >= arguments.until_frames if arguments.until_frames
                    else now["page_s"] - first["page_s"] >= arguments.minutes * 60)
            if failures or done:
                break
            last = now
            # The next reading when the page's clock is that much further on.
            browsers.wait_until(lambda: driver.execute_script(
                "return performance.now() / 1000 >= arguments[0]", last["page_s"] + arguments.every_s),
                "the next reading", timeout_s=arguments.every_s + browsers.WAIT_S)
            now = reading(driver)
    finally:
        driver.quit()
        shutil.rmtree(home, ignore_errors=True)
    if failures:
        sys.exit("web_soak.py: " + "; ".join(failures))


if __name__ == "__main__":
    main()
