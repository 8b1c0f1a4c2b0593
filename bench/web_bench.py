#!/usr/bin/python3
"""Figures of the browser build in headless Chromium (scripts/web bench), each against its goal:
the first frame after navigation, the CPU an idle page at the plan uses, the 1900-cell carve of
--seed=1 against the native headless run, and the download size. Not a test: it reports.

    web_bench.py --build-web build-web --corrix build-release/corrix
"""

import argparse
import gzip
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
from pagedriver import Browser, StaticServer  # noqa: E402

RUNS = 7


def mark(browser, name):
    return browser.evaluate("(performance.getEntriesByName(%r)[0] || {startTime: null})"
                            ".startTime" % name)


def first_frame(browser, server):
    """Navigation start to the first picture in the canvas, with nothing carved (-n absent)."""
    times = []
    for _ in range(RUNS):
        browser.open(server.url('index.html?args=--seed=1'))
        browser.wait_for("performance.getEntriesByName('corrix-first-frame').length > 0", 30)
        times.append(mark(browser, 'corrix-first-frame'))
    return statistics.median(times)


def idle_cpu(browser, server, seconds=10.0):
    """Main-thread task time per wall second while the page waits at the plan."""
    browser.open(server.url('index.html?args=-n500%20--seed=1'))
    browser.settle()
    time.sleep(1.0)
    browser.send('Performance.enable', timeDomain='timeTicks')

    def task_seconds():
        metrics = browser.send('Performance.getMetrics')['metrics']
        return {m['name']: m['value'] for m in metrics}['TaskDuration']

    before = task_seconds()
    started = time.monotonic()
    time.sleep(seconds)
    after = task_seconds()
    wall = time.monotonic() - started
    browser.send('Performance.disable')
    return (after - before) / wall


def web_carve(browser, server):
    """The program's start (the page opened the screen) to its first wait, -n1900 --seed=1."""
    browser.open(server.url('index.html?args=-n1900%20--seed=1'))
    browser.wait_for("performance.getEntriesByName('corrix-first-wait').length > 0", 60)
    return mark(browser, 'corrix-first-wait') - mark(browser, 'corrix-opened')


def native_carve(binary):
    """The native headless run of the same carve, exec to exit (it ends at its first wait)."""
    started = time.perf_counter()
    subprocess.run([binary, '--headless', '-n1900', '--seed=1'], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                   timeout=60)
    return (time.perf_counter() - started) * 1000


def carve_pairs(browser, server, binary, pairs=11):
    """Page and native runs in interleaved pairs, after two warm-up pairs (the browser
    compiles the program on its first loads): the medians and the median of the ratios."""
    webs, natives, ratios = [], [], []
    for index in range(pairs + 2):
        web_ms = web_carve(browser, server)
        native_ms = native_carve(binary)
        if index >= 2:
            webs.append(web_ms)
            natives.append(native_ms)
            ratios.append(web_ms / native_ms)
    return statistics.median(webs), statistics.median(natives), statistics.median(ratios)


def gzipped(folder, names):
    total = 0
    for name in names:
        with open(os.path.join(folder, name), 'rb') as f:
            total += len(gzip.compress(f.read(), compresslevel=9))
    return total


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--build-web', required=True)
    parser.add_argument('--corrix', required=True, help='the native program (release build)')
    options = parser.parse_args()
    folder = os.path.abspath(options.build_web)

    server = StaticServer(folder, cache=True)
    browser = Browser()
    try:
        frame_ms = first_frame(browser, server)
        idle = idle_cpu(browser, server)
        web_ms, native_ms, ratio = carve_pairs(browser, server, os.path.abspath(options.corrix))
    finally:
        browser.close()
        server.close()
    program_bytes = gzipped(folder, ['corrix.wasm', 'corrix.js'])
    scripts = sorted(name for name in os.listdir(folder)
                     if name.startswith('page') and name.endswith('.js'))
    page_bytes = gzipped(folder, ['corrix.wasm', 'corrix.js', 'page.css', 'index.html'] + scripts)

    rows = [
        ('first frame after navigation (local server)', '<= 300 ms', '%.1f ms' % frame_ms,
         frame_ms <= 300),
        ('idle page at the plan: main-thread CPU', '< 1 % of a core',
         '%.3f %% of a core' % (idle * 100), idle < 0.01),
        ('carve -n1900 --seed=1: page vs native headless (median of paired ratios)', '<= 2 x',
         '%.2f x (%.1f ms vs %.1f ms)' % (ratio, web_ms, native_ms), ratio <= 2),
        ('corrix.wasm + corrix.js, gzip -9', '< 400 KB', '%.1f KB' % (program_bytes / 1024),
         program_bytes < 400 * 1024),
        ('the whole page, gzip -9', '(no goal)', '%.1f KB' % (page_bytes / 1024), True),
    ]
    print('| figure | goal | this run | |')
    print('|---|---|---|---|')
    for name, goal, value, met in rows:
        print('| %s | %s | %s | %s |' % (name, goal, value, 'met' if met else 'MISSED'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
