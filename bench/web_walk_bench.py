#!/usr/bin/python3
"""corrix-walk's frame on the page against the native frame (scripts/web bench): the view of
the benchmarks' scene (walk/walkbench.h: seed 1's 1500-cell maze, a long corridor ahead)
painted in headless Chromium, against corrix_walk_bench's median of the same scene. Not a
test: it reports.

    web_walk_bench.py --build-web build-web --walk-bench build-release/bench/corrix_walk_bench
"""

import argparse
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
from pagedriver import Browser, StaticServer  # noqa: E402

RUNS = 11
FRAMES = 200


def page_frame_ms(browser, server):
    browser.open(server.url('walk.html?args=--seed=1'))
    browser.settle()
    browser.evaluate('Module._corrix_walk_bench_frames(%d)' % FRAMES)  # warm-up
    times = [browser.evaluate('Module._corrix_walk_bench_frames(%d)' % FRAMES) / FRAMES
             for _ in range(RUNS)]
    return statistics.median(times)


def native_frame_ms(walk_bench):
    done = subprocess.run([walk_bench, '--benchmark_filter=WalkViewLongCorridor',
                           '--benchmark_repetitions=%d' % RUNS,
                           '--benchmark_report_aggregates_only=true', '--benchmark_format=csv'],
                          capture_output=True, text=True, check=True, timeout=300)
    for line in done.stdout.splitlines():
        if line.startswith('"BM_WalkViewLongCorridor_median"'):
            fields = line.split(',')
            real, unit = float(fields[2]), fields[4].strip('"')
            return real / {'ns': 1e6, 'us': 1e3, 'ms': 1.0, 's': 1e-3}[unit]
    raise RuntimeError('no median in the native benchmark\'s output')


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--build-web', required=True)
    parser.add_argument('--walk-bench', required=True)
    options = parser.parse_args()
    server = StaticServer(os.path.abspath(options.build_web))
    browser = Browser()
    try:
        page = page_frame_ms(browser, server)
    finally:
        browser.close()
        server.close()
    native = native_frame_ms(os.path.abspath(options.walk_bench))
    ratio = page / native
    print('| corrix-walk view on the page vs native, long corridor | <= 2 x | '
          '%.2f x (%.3f ms vs %.3f ms) | %s |' % (ratio, page, native,
                                                 'met' if ratio <= 2 else 'MISSED'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
