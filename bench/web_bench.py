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


# A slow phone: the CPU slowed 4 times, 150 ms round trips, 1.6 Mbit/s down (and 750 kbit/s
# up), as Chromium's DevTools emulate them.
PHONE_CPU_SLOWDOWN = 4
PHONE_LATENCY_MS = 150
PHONE_DOWN_BYTES = 1600 * 1000 // 8
PHONE_UP_BYTES = 750 * 1000 // 8
PHONE_RUNS = 5


def phone(browser, on):
    browser.send('Network.enable')
    browser.send('Network.emulateNetworkConditions', offline=False,
                 latency=PHONE_LATENCY_MS if on else 0,
                 downloadThroughput=PHONE_DOWN_BYTES if on else -1,
                 uploadThroughput=PHONE_UP_BYTES if on else -1)
    browser.send('Emulation.setCPUThrottlingRate', rate=PHONE_CPU_SLOWDOWN if on else 1)


def visit(browser, url):
    """Navigation to the page's first frame (its mark), and the bytes that came over the
    network for it (compressed, headers included)."""
    browser.events.clear()
    browser.open(url, timeout=60)
    browser.wait_for("performance.getEntriesByName('corrix-first-frame').length > 0", 60)
    frame = mark(browser, 'corrix-first-frame')
    wire = sum(e['params'].get('encodedDataLength', 0) for e in browser.events
               if e.get('method') == 'Network.loadingFinished')
    return frame, wire


def phone_visits(browser, server, page):
    """First visits (nothing kept: the origin's storage, its service worker and the HTTP cache
    cleared), second visits (the service worker installed by the visit before; it asks the
    network first, through the browser's HTTP cache) and visits with the network off (from the
    worker's cache) of page on the slow phone: the medians of the first frames and of the bytes
    that came over the network to the page."""
    origin = server.url('')[:-1]
    url = server.url(page)
    firsts, seconds, first_bytes, second_bytes, offlines = [], [], [], [], []
    for _ in range(PHONE_RUNS):
        phone(browser, False)
        browser.send('Page.navigate', url='about:blank')
        time.sleep(0.2)
        browser.send('Storage.clearDataForOrigin', origin=origin, storageTypes='all')
        browser.send('Network.clearBrowserCache')
        phone(browser, True)
        frame, wire = visit(browser, url)
        firsts.append(frame)
        first_bytes.append(wire)
        phone(browser, False)
        browser.evaluate("navigator.serviceWorker.ready.then(() => true)", await_promise=True)
        browser.wait_for("navigator.serviceWorker.controller !== null || "
                         "caches.keys().then(k => k.length > 0)", 30)
        phone(browser, True)
        frame, wire = visit(browser, url)
        seconds.append(frame)
        second_bytes.append(wire)
        # And with no network at all: every file from the worker's cache.
        browser.send('Network.emulateNetworkConditions', offline=True, latency=0,
                     downloadThroughput=-1, uploadThroughput=-1)
        frame, _ = visit(browser, url)
        offlines.append(frame)
    phone(browser, False)
    return (statistics.median(firsts), statistics.median(first_bytes),
            statistics.median(seconds), statistics.median(second_bytes),
            statistics.median(offlines))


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
        phones = {page: phone_visits(browser, server, page)
                  for page in ('index.html?args=--seed=1', 'walk.html?args=--seed=1')}
        idle = idle_cpu(browser, server)
        web_ms, native_ms, ratio = carve_pairs(browser, server, os.path.abspath(options.corrix))
    finally:
        browser.close()
        server.close()
    program_bytes = gzipped(folder, ['corrix.wasm', 'corrix.js'])
    # The built page carries its own scripts and style sheet.
    page_bytes = gzipped(folder, ['corrix.wasm', 'corrix.js', 'index.html'])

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
    for page, (first, first_wire, second, second_wire, offline) in phones.items():
        name = page.split('?')[0]
        rows.append(('%s on a slow phone, first visit: navigation to first frame' % name,
                     '<= 1000 ms', '%.0f ms (%.1f KB on the wire)' % (first, first_wire / 1024),
                     first <= 1000))
        rows.append(('%s on a slow phone, second visit (service worker): first frame' % name,
                     '<= 500 ms', '%.0f ms (the worker fetches; %.1f KB to the page itself)' %
                     (second, second_wire / 1024), second <= 500))
        rows.append(('%s on a slow phone, offline (the worker\'s copy): first frame' % name,
                     '<= 500 ms', '%.0f ms' % offline, offline <= 500))
    print('| figure | goal | this run | |')
    print('|---|---|---|---|')
    for name, goal, value, met in rows:
        print('| %s | %s | %s | %s |' % (name, goal, value, 'met' if met else 'MISSED'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
