#!/usr/bin/python3
"""End-to-end tests of the browser build: the page in headless Chromium against the native
program run headless with the same seed and keys. The native program is the oracle for every
picture and file; a failing case saves the page's screenshot beside the build and names it.

    test_page.py --build-web build-web --corrix build/corrix \
        --corrix-map build/tools/map/corrix-map \
        --corrix-printout build/tools/printout/corrix-printout --fixtures tests/fixtures \
        --page-facts build/tests/corrix_page_facts \
        --axe tests/web/node/node_modules/axe-core/axe.min.js
"""

import argparse
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pagedriver import (Browser, StaticServer, read_png, run_cases,  # noqa: E402
                        read_png_indices, png_rgb)

SCREEN_WIDTH = 640
SCREEN_HEIGHT = 480


class Native:
    """The desktop program, headless, in a folder of its own for each run, and its map tool."""

    def __init__(self, binary, map_tool):
        self.binary = binary
        self.map_tool = map_tool

    def export(self, folder, maze, output, *options):
        subprocess.run([self.map_tool, 'export', maze, output] + list(options), cwd=folder,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60, check=True)
        return read(os.path.join(folder, output))

    def run(self, args, keys, files=()):
        """Runs with the key script keys; returns (folder, stderr). The screenshot of the
        screen at the end is folder/end.png."""
        folder = tempfile.mkdtemp(prefix='corrix-native-')
        for path in files:
            shutil.copy(path, folder)
        with open(os.path.join(folder, 'keys.txt'), 'w') as f:
            f.write(keys)
        command = [self.binary, '--headless', '--keys=keys.txt', '--screenshot=end.png'] + args
        done = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)
        return folder, done.stderr.decode('utf-8', 'replace')


class Case:
    def __init__(self, env, name):
        self.env = env
        self.name = name
        self.browser = None
        self.folders = []

    def page(self, args='', phone=False, path='index.html', fragment='', server=None):
        """The page (index.html) with args, in a browser of the case's own; phone: as a
        phone's touch screen shows it (True, or its (width, height))."""
        if self.browser is None:
            self.browser = Browser()
            if phone:
                self.browser.phone(*(phone if isinstance(phone, tuple) else ()))
        query = '?args=' + urllib.parse.quote(args) if args else ''
        self.browser.open((server or self.env.server).url(path + query) + fragment)
        return self.browser

    def native(self, args, keys, files=()):
        folder, errors = self.env.native.run(args, keys, files)
        self.folders.append(folder)
        return folder, errors

    def expect_screen(self, png_path, what):
        """The canvas equals the native screenshot pixel for pixel; below a text screen's 400
        rows the canvas is black."""
        width, height, expected, palette = read_png_indices(png_path)
        if width != SCREEN_WIDTH or height not in (400, SCREEN_HEIGHT):
            raise AssertionError('%s: the native screenshot is %dx%d' % (what, width, height))
        expected = expected + [0] * (SCREEN_WIDTH * (SCREEN_HEIGHT - height))
        height = SCREEN_HEIGHT
        actual = self.browser.canvas_indices(palette)
        wrong = [i for i in range(len(expected)) if actual[i] != expected[i]]
        if wrong:
            first = wrong[0]
            raise AssertionError(
                '%s: %d pixels differ from the native screen, the first at (%d, %d): '
                'page %d, native %d' % (what, len(wrong), first % width, first // width,
                                        actual[first], expected[first]))

    def close(self, failed):
        try:
            if self.browser is not None:
                if failed:
                    path = os.path.join(self.env.failures, self.name + '.png')
                    try:
                        os.makedirs(self.env.failures, exist_ok=True)
                        self.browser.screenshot(path)
                        print('  the page as it was: %s' % path)
                    except Exception as error:  # the browser may be gone
                        print('  no screenshot of the page: %s' % error)
                self.browser.close()
        finally:
            for folder in self.folders:
                shutil.rmtree(folder, ignore_errors=True)


def indexeddb_file(browser, path):
    """The bytes IndexedDB keeps for path, read from the database directly (not through the
    program's file system), as a list of numbers, or None."""
    script = '''new Promise((resolve, reject) => {
      const open = indexedDB.open('/corrix');
      open.onerror = () => resolve(null);
      open.onsuccess = () => {
        const db = open.result;
        if (!db.objectStoreNames.contains('FILE_DATA')) { resolve(null); return; }
        const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(%s);
        get.onsuccess = () => resolve(get.result && get.result.contents ?
            Array.from(get.result.contents) : null);
        get.onerror = () => resolve(null);
      };
    })''' % repr(path)
    return browser.evaluate(script, await_promise=True)


def wait_stored(browser, path, expected, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        stored = indexeddb_file(browser, path)
        if stored is not None and bytes(stored) == expected:
            return
        time.sleep(0.05)
    raise AssertionError('%s was not stored in IndexedDB as saved' % path)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def legend(browser):
    return browser.evaluate("document.getElementById('legend').textContent")


# --- The cases ------------------------------------------------------------------------------

ARGS = ['-n300', '--seed=5']


def test_first_frame(case):
    browser = case.page(' '.join(ARGS))
    browser.settle()
    status = browser.status()
    assert status['frames'] >= 1 and status['waiting'] and not status['ended'], status
    box = browser.canvas_box()
    size = browser.evaluate("[document.getElementById('screen').width, "
                            "document.getElementById('screen').height, "
                            "getComputedStyle(document.getElementById('screen')).imageRendering]")
    assert size[:2] == [SCREEN_WIDTH, SCREEN_HEIGHT], size
    assert size[2] in ('pixelated', 'crisp-edges'), size
    factor = box['width'] / SCREEN_WIDTH
    assert factor >= 1 and factor == int(factor) and box['height'] == SCREEN_HEIGHT * factor, box
    assert 'edit mode' in legend(browser), legend(browser)
    # The page says what it is and where the keys are: a link to the legend's heading.
    intro = browser.evaluate("[document.querySelector('h1').textContent, "
                             "document.querySelector('#intro p').textContent, "
                             "document.querySelector(document.querySelector('#intro a')"
                             ".getAttribute('href')).nextElementSibling.id]")
    assert intro[0] == 'corrix' and 'mazes' in intro[1] and 'Keys' in intro[1], intro
    assert intro[2] == 'legend', intro


def test_waiting_sets_no_timer(case):
    """While the program waits at the plan nothing runs: no timer, no animation frame, no
    screen; the next key wakes it."""
    browser = case.page(' '.join(ARGS))
    browser.settle()
    browser.evaluate("""(() => {
      window.timers = 0;
      for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
        const original = window[name].bind(window);
        window[name] = (...args) => { timers++; return original(...args); };
      }
      window.framesBefore = corrix.frames;
    })()""")
    time.sleep(1.0)
    idle = browser.evaluate('[timers, corrix.frames - framesBefore, corrix.waiting]')
    assert idle == [0, 0, True], idle
    browser.type_keys('?')
    browser.settle()
    assert browser.evaluate('corrix.frames') > browser.evaluate('framesBefore')


# The same keys typed into the page and played to the native program give the same screen.
SCREEN_CASES = [
    # (name, keys as typed; the same text is the native key script, Ctrl+Z and Ctrl+Y there
    # written as the codes they give)
    ('plan', ''),
    ('edit_after_side_change', 'E<right><right><down>ND<up>WA'),
    ('view3d_at_30', '330<enter>'),
    ('help_then_plan', '?x'),
    ('grow_undone', 'X<ctrl-z>'),
    ('side_change_undone_and_redone', 'E<right>ND<ctrl-z><ctrl-z><ctrl-y>'),
]


def native_keys(keys):
    return keys.replace('<ctrl-z>', '<code 26>').replace('<ctrl-y>', '<code 25>')


def test_screens_equal_native(case):
    for name, keys in SCREEN_CASES:
        browser = case.page(' '.join(ARGS))
        browser.settle()
        browser.type_keys(keys)
        browser.settle()
        folder, _ = case.native(ARGS, native_keys(keys))
        case.expect_screen(os.path.join(folder, 'end.png'), name)


# The screens a run goes through, and the legend each shows: (keys typed, the screen then).
LEGEND_STEPS = [
    ('', 'plan'), ('E', 'edit'), ('<esc>', 'plan'), ('3', 'angle'), ('45<enter>', 'view3d'),
    ('x', 'plan'), ('S', 'name'), ('kept.dat<enter>', 'plan'), ('?', 'help'), ('x', 'plan'),
    ('L', 'name'), ('none.dat<enter>', 'plan'), ('<esc>', 'exit'), ('n', 'plan'), ('<esc>', 'exit'),
    ('Y', 'ended'),
]


def shown_legend(browser):
    return browser.evaluate("Array.from(document.querySelectorAll('#legend dt'), "
                            "(t) => [t.textContent, t.nextElementSibling.textContent])")


def test_legend_follows_screen(case):
    """The legend beside the screen is the program's own list of that screen's keys, word for
    word as the native build has it."""
    legends = case.env.facts['legends']
    browser = case.page(' '.join(ARGS))
    browser.settle()
    for keys, screen in LEGEND_STEPS:
        browser.type_keys(keys)
        browser.settle()
        assert shown_legend(browser) == legends[screen], (keys, screen, shown_legend(browser))
    # The program's own keys: E goes to edit mode, and ESC leaves it.
    assert ['E', 'edit mode'] in legends['plan'] and ['Esc', 'leave edit mode'] in legends['edit']


def test_title_and_leaving_with_unsaved_changes(case):
    """The page's title is the window frame's; leaving a maze that no file holds asks first,
    as closing the window does, and a saved one is left without a question."""
    browser = case.page(' '.join(ARGS))
    browser.settle()
    browser.type_keys('EWD<esc>')
    browser.settle()
    assert browser.evaluate('document.title') == 'corrix \u2014 *untitled (seed 5) \u2014 plan', (
        browser.evaluate('document.title'))
    browser.open(case.env.server.url('index.html?args=' + urllib.parse.quote(' '.join(ARGS))))
    assert browser.dialogs == ['beforeunload'], browser.dialogs
    browser.settle()
    browser.type_keys('Skept.dat<enter>')
    browser.settle()
    assert browser.evaluate('document.title') == 'corrix \u2014 kept.dat \u2014 plan', (
        browser.evaluate('document.title'))
    browser.open(case.env.server.url('index.html?args=--seed=3'))
    assert browser.dialogs == ['beforeunload'], browser.dialogs


def question(browser):
    """The page's question box as it stands: (its text, its answers), or None when it is shut."""
    return browser.evaluate("""(() => {
      const box = document.getElementById('question');
      return box.open ? [document.getElementById('question-text').textContent,
                         Array.from(box.querySelectorAll('button'), (b) => b.textContent)] : null;
    })()""")


def answer(browser, words):
    browser.evaluate("Array.from(document.querySelectorAll('#question button'))"
                     ".find((b) => b.textContent === %s).click()" % json.dumps(words))


LEAVE = ['Leave without saving', 'Cancel']
SAVE_OR_LEAVE = ['Save and leave', 'Leave without saving', 'Cancel']

# The page's close control asks as the window's close box does: (keys before it, the answers
# offered, the answers given in turn, whether the program ends).
CLOSE_CASES = [
    ('Sfresh.dat<enter>', None, [], True),
    ('EWD<esc>', LEAVE, ['Cancel'], False),
    ('EWD<esc>', LEAVE, ['Leave without saving'], True),
    ('Skept.dat<enter>EWD<esc>', SAVE_OR_LEAVE, ['Cancel'], False),
    ('Skept.dat<enter>EWD<esc>', SAVE_OR_LEAVE, ['Save and leave'], True),
]


def test_close_asks_as_the_window_does(case):
    for keys, answers, given, ends in CLOSE_CASES:
        browser = case.page(' '.join(ARGS))
        browser.settle()
        browser.type_keys(keys)
        browser.settle()
        browser.click('#close')
        if answers is None:
            browser.wait_for('corrix.ended', 20, 'the program to end at once')
            assert browser.dialogs == [], browser.dialogs
        for words in given:
            browser.wait_for("document.getElementById('question').open", 20, 'the question')
            shown = question(browser)
            assert shown[1] == answers, (keys, shown)
            assert 'not saved' in shown[0] and ('kept.dat' in shown[0]) == ('kept' in keys), shown
            answer(browser, words)
        browser.settle()
        assert browser.evaluate('corrix.ended') == ends, (keys, given)
        assert question(browser) is None, (keys, given)
        if ends:
            ended = browser.evaluate("document.getElementById('ended-text').textContent")
            assert ended == 'corrix has ended.', (keys, ended)
        if 'Save and leave' in given:
            # Saved as S saves the same maze: the native program's file for the same edit.
            folder, _ = case.native(ARGS, keys + 'Skept.dat<enter>')
            wait_stored(browser, '/corrix/kept.dat', read(os.path.join(folder, 'kept.dat')))
        browser.close()
        case.browser = None


def test_save_and_leave_that_fails_asks_again(case):
    browser = case.page(' '.join(ARGS))
    browser.settle()
    browser.type_keys('Skept.dat<enter>EWD<esc>')
    browser.settle()
    saved = browser.evaluate("Array.from(Module.FS.readFile('/corrix/kept.dat'))")
    # The folder can no longer take a new file: the save cannot be made.
    browser.evaluate("Module.FS.chmod('/corrix', 0o555)")
    browser.click('#close')
    browser.wait_for("document.getElementById('question').open", 20, 'the question')
    answer(browser, 'Save and leave')
    browser.wait_for("document.getElementById('question').open && document.getElementById("
                     "'question-text').textContent.includes('could not be saved')", 20,
                     'the question again, saying the save failed')
    assert question(browser)[1] == SAVE_OR_LEAVE, question(browser)
    assert 'kept.dat' in question(browser)[0], question(browser)
    answer(browser, 'Cancel')
    browser.settle()
    assert not browser.evaluate('corrix.ended')
    assert browser.evaluate("Array.from(Module.FS.readFile('/corrix/kept.dat'))") == saved
    assert browser.evaluate('document.title').startswith('corrix \u2014 *kept.dat'), (
        browser.evaluate('document.title'))


# Key presses the program takes are kept from the browser (no find-as-you-type on "/", no
# focus move on Tab, no help on F1, no save-page on Ctrl+S); the page leaves Meta shortcuts and
# keys the program has no code for to the browser.
KEY_DEFAULT_CASES = [
    # (key, code, CDP modifiers: 2 Ctrl, 4 Meta, text, kept from the browser)
    ('/', 'Slash', 0, '/', True),
    ('Tab', 'Tab', 0, None, True),
    ('F1', 'F1', 0, None, True),
    ('Backspace', 'Backspace', 0, None, True),
    ('s', 'KeyS', 2, None, True),
    ('c', 'KeyC', 4, None, False),
    ('F11', 'F11', 0, None, False),
]


def test_program_keys_are_kept_from_the_browser(case):
    browser = case.page(' '.join(ARGS))
    browser.settle()
    browser.evaluate("window.keptKeys = []; window.addEventListener('keydown', "
                     "(e) => keptKeys.push([e.key, e.defaultPrevented]))")
    for key, code, modifiers, text, kept in KEY_DEFAULT_CASES:
        browser.key(key, code, text=text, modifiers=modifiers)
        browser.settle()
    seen = browser.evaluate('keptKeys')
    expected = [[key, kept] for key, _, _, _, kept in KEY_DEFAULT_CASES]
    assert seen == expected, seen


# While a control of the panel has the keyboard its keys work the control and never reach the
# program; a click on the screen gives the keyboard back to the program.
PANEL_KEY_CASES = [
    # (control focused, key, code, text, what the key does to the page)
    ('#map-style', 'ArrowDown', 'ArrowDown', None,
     "document.getElementById('map-style').value === '1'"),
    ('#export-svg', 'Tab', 'Tab', None, "document.activeElement.id === 'export-pdf'"),
    ('#upload-button', 'Tab', 'Tab', None, "document.activeElement.id === 'screenshot'"),
    ('#screenshot', 'e', 'KeyE', 'e', "document.activeElement.id === 'screenshot'"),
]


def test_panel_controls_keep_their_keys(case):
    browser = case.page(' '.join(ARGS))
    browser.settle()
    browser.evaluate("window.panelKeys = []; window.addEventListener('keydown', "
                     "(e) => panelKeys.push(e.defaultPrevented))")
    for selector, key, code, text, effect in PANEL_KEY_CASES:
        browser.evaluate('document.querySelector(%s).focus()' % json.dumps(selector))
        frames = browser.evaluate('corrix.frames')
        browser.key(key, code, text=text)
        browser.settle()
        assert browser.evaluate(effect), (selector, key, effect)
        assert browser.evaluate('corrix.frames') == frames, (selector, key, 'reached the program')
        assert browser.evaluate('panelKeys.pop()') is False, (selector, key, 'was prevented')
        assert 'edit mode' in legend(browser) and 'leave edit mode' not in legend(browser), (
            selector, key, legend(browser))
    box = browser.canvas_box()
    browser.mouse('mousePressed', box['x'] + 10, box['y'] + 10, buttons=1, button='left')
    browser.mouse('mouseReleased', box['x'] + 10, box['y'] + 10, buttons=0, button='left')
    browser.type_keys('E')
    browser.settle()
    assert 'leave edit mode' in legend(browser), legend(browser)


def test_bell_flashes_the_screen(case):
    browser = case.page(' '.join(ARGS))
    browser.settle()
    browser.evaluate("window.bells = 0; new MutationObserver(() => {"
                     "if (document.getElementById('frame').classList.contains('bell')) bells++; })"
                     ".observe(document.getElementById('frame'), {attributes: true})")
    # A save that cannot be opened rings the bell with its message.
    browser.type_keys('S/no/such/folder.dat<enter>')
    browser.settle()
    assert browser.evaluate('bells') >= 1, 'no flash'


def test_save_reload_load(case):
    browser = case.page(' '.join(ARGS))
    browser.settle()
    browser.type_keys('Sweb.dat<enter>')
    browser.settle()
    folder, _ = case.native(ARGS, 'Sweb.dat<enter>')
    saved = read(os.path.join(folder, 'web.dat'))
    wait_stored(browser, '/corrix/web.dat', saved)
    # A new run with nothing carved lists the kept file and loads it.
    browser = case.page('--seed=9')
    browser.settle()
    browser.type_keys('L')
    browser.settle()
    listing, _ = case.native(['--seed=9'], 'L<shot list.png>', [os.path.join(folder, 'web.dat')])
    case.expect_screen(os.path.join(listing, 'list.png'), 'the load prompt listing web.dat')
    browser.type_keys('web.dat<enter>')
    browser.settle()
    loaded, _ = case.native(['--seed=9'], 'Lweb.dat<enter>', [os.path.join(folder, 'web.dat')])
    case.expect_screen(os.path.join(loaded, 'end.png'), 'the loaded maze')


def test_upload_then_load(case):
    fixture = os.path.join(case.env.fixtures, 'mazes', 'five_cells.dat')
    browser = case.page('--seed=2')
    browser.settle()
    browser.set_file_input('#upload', [fixture])
    browser.wait_for("Array.from(document.querySelectorAll('#files td'))"
                     ".some(c => c.textContent === 'five_cells.dat')", 20, 'the uploaded file')
    wait_stored(browser, '/corrix/five_cells.dat', read(fixture))
    browser.type_keys('Lfive_cells.dat<enter>')
    browser.settle()
    folder, _ = case.native(['--seed=2'], 'Lfive_cells.dat<enter>', [fixture])
    case.expect_screen(os.path.join(folder, 'end.png'), 'the uploaded maze')


def test_carve_panel_writes_the_maze_corrix_map_carves(case):
    # The panel's carve is corrix-map carve's with the same options, kept in the folder; the
    # maze on the screen stays as it was, and L then loads the carved one as corrix does.
    args = ['--seed=3', '-n400']
    browser = case.page(' '.join(args))
    browser.settle()
    browser.evaluate("""(() => {
      pageCarve.fill();
      document.getElementById('carve-algorithm').value = 'wilson';
      document.getElementById('carve-width').value = '12';
      document.getElementById('carve-height').value = '9';
      document.getElementById('carve-seed').value = '7';
      document.getElementById('carve-braid').value = '0.5';
      return true;
    })()""")
    names = browser.evaluate(
        "Array.from(document.getElementById('carve-algorithm').options).map(o => o.value)"
        ".join(' ')")
    assert names == ('backtracker hunt-and-kill prim kruskal wilson aldous-broder eller '
                     'growing-tree sidewinder binary-tree recursive-division'), names
    browser.click('#carve')
    name = 'wilson-12x9-7.dat'
    browser.wait_for("Array.from(document.querySelectorAll('#files td'))"
                     ".some(c => c.textContent === '%s')" % name, 20, 'the carved file')
    folder = tempfile.mkdtemp(prefix='corrix-native-')
    case.folders.append(folder)
    subprocess.run([case.env.native.map_tool, 'carve', '--algorithm=wilson', '--size=12x9',
                    '--seed=7', '--braid=0.5', '--out=' + folder], stdin=subprocess.DEVNULL,
                   capture_output=True, timeout=60, check=True)
    carved = os.path.join(folder, name)
    os.rename(os.path.join(folder, 'corrix-7.dat'), carved)
    wait_stored(browser, '/corrix/' + name, read(carved))
    shown, _ = case.native(args, '')
    case.expect_screen(os.path.join(shown, 'end.png'), 'the maze on the screen after the carve')
    browser.type_keys('L%s<enter>' % name)
    browser.settle()
    loaded, _ = case.native(args, 'L%s<enter>' % name, [carved])
    case.expect_screen(os.path.join(loaded, 'end.png'), 'the carved maze loaded')


def plant_stored_files(browser, entries):
    """Puts entries {path: bytes} into the page's IndexedDB store as the browser keeps files,
    past the program's file system."""
    script = '''new Promise((resolve, reject) => {
      const open = indexedDB.open('/corrix');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const transaction = db.transaction('FILE_DATA', 'readwrite');
        const store = transaction.objectStore('FILE_DATA');
        for (const [path, bytes] of Object.entries(%s)) {
          store.put({timestamp: new Date(), mode: 0o100644, contents: new Uint8Array(bytes)},
                    path);
        }
        transaction.oncomplete = () => { db.close(); resolve(true); };
        transaction.onabort = () => reject(transaction.error);
      };
    })''' % json.dumps({path: list(data) for path, data in entries.items()})
    browser.evaluate(script, await_promise=True)


def listed_rows(browser):
    return browser.evaluate("Array.from(document.querySelectorAll('#files tr'), "
                            "(r) => r.cells[0].textContent)")


# Stored entries the folder cannot hold: each is named in the file panel, keeps none of the
# files stored after it out, is never written outside the folder, and can be deleted.
UNREADABLE_ENTRIES = ['/corrix/missing/lost.dat', '/corrix/../escaped.dat', '/corrix/..']


def test_unreadable_stored_entries(case):
    maze = read(os.path.join(case.env.fixtures, 'mazes', 'five_cells.dat'))
    browser = case.page('--seed=2')
    browser.settle()
    entries = {path: b'1 1 1 1 1 1\r\n' for path in UNREADABLE_ENTRIES}
    entries.update({'/corrix/aa.dat': maze, '/corrix/zz.dat': maze})
    plant_stored_files(browser, entries)
    browser = case.page('--seed=2')
    browser.settle()
    browser.wait_for("document.querySelectorAll('#files tr.unreadable').length === %d" %
                     len(UNREADABLE_ENTRIES), 20, 'the unreadable entries to be named')
    assert listed_rows(browser) == ['aa.dat', 'zz.dat'] + sorted(UNREADABLE_ENTRIES), (
        listed_rows(browser))
    assert not browser.evaluate("Module.FS.analyzePath('/escaped.dat').exists")
    # The files read in are the program's: L lists them as the native program lists them.
    browser.type_keys('L')
    browser.settle()
    folder = tempfile.mkdtemp(prefix='corrix-files-')
    case.folders.append(folder)
    for name in ('aa.dat', 'zz.dat'):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(maze)
    listing, _ = case.native(['--seed=2'], 'L<shot list.png>',
                             [os.path.join(folder, 'aa.dat'), os.path.join(folder, 'zz.dat')])
    case.expect_screen(os.path.join(listing, 'list.png'), 'the load prompt')
    # A save writes the folder through and leaves the unreadable entries stored as they were.
    browser.type_keys('zz.dat<enter>Snew.dat<enter>')
    browser.settle()
    saved = bytes(browser.evaluate("Array.from(Module.FS.readFile('/corrix/new.dat'))"))
    wait_stored(browser, '/corrix/new.dat', saved)
    for path in UNREADABLE_ENTRIES:
        assert indexeddb_file(browser, path) is not None, (path, 'dropped unasked')
    for path in UNREADABLE_ENTRIES:
        browser.click("#files button[data-entry=%s]" % json.dumps(path))
        browser.wait_for('document.querySelector(%s) === null' %
                         json.dumps("#files button[data-entry=%s]" % json.dumps(path)), 20,
                         'the row of ' + path + ' to go')
        assert indexeddb_file(browser, path) is None, (path, 'still stored')
    browser = case.page('--seed=2')
    browser.settle()
    browser.wait_for("document.querySelectorAll('#files tr').length === 3", 20, 'the files')
    assert listed_rows(browser) == ['aa.dat', 'new.dat', 'zz.dat'], listed_rows(browser)


# Stored entries of every shape a damaged or older store may hold, as script that makes their
# values, by key: each is listed as unreadable and none breaks a save.
ODD_ENTRIES = [
    ("'/corrix/string-time.dat'", "{timestamp: '2024-01-01', mode: 0o100644, contents: maze}"),
    ("'/corrix/number-time.dat'", "{timestamp: 1700000000000, mode: 0o100644, contents: maze}"),
    ("'/corrix/no-time.dat'", "{mode: 0o100644, contents: maze}"),
    ("'/corrix/bad-date.dat'", "{timestamp: new Date(NaN), mode: 0o100644, contents: maze}"),
    ("'/corrix/words.dat'", "'only words'"),
    ("'/corrix/no-contents.dat'", "{timestamp: new Date(), mode: 0o100644}"),
    ("42", "{timestamp: new Date(), mode: 0o100644, contents: maze}"),
]


def plant_values(browser, maze, entries):
    script = '''new Promise((resolve, reject) => {
      const maze = new Uint8Array(%s);
      const open = indexedDB.open('/corrix');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const transaction = db.transaction('FILE_DATA', 'readwrite');
        const store = transaction.objectStore('FILE_DATA');
        %s
        transaction.oncomplete = () => { db.close(); resolve(true); };
        transaction.onabort = () => reject(transaction.error);
      };
    })''' % (json.dumps(list(maze)),
              '\n'.join('store.put(%s, %s);' % (value, key) for key, value in entries))
    browser.evaluate(script, await_promise=True)


def stored_keys(browser):
    return browser.evaluate('''new Promise((resolve) => {
      const open = indexedDB.open('/corrix');
      open.onsuccess = () => {
        const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
        get.onsuccess = () => { open.result.close(); resolve(get.result.map(String)); };
      };
    })''', await_promise=True)


def test_stored_entries_of_any_shape(case):
    maze = read(os.path.join(case.env.fixtures, 'mazes', 'five_cells.dat'))
    browser = case.page('--seed=2')
    browser.settle()
    plant_stored_files(browser, {'/corrix/good.dat': maze})
    plant_values(browser, maze, ODD_ENTRIES)
    odd = sorted(eval(key) if key != '42' else '42' for key, _ in ODD_ENTRIES)
    browser = case.page('--seed=2')
    browser.settle()
    browser.wait_for("document.querySelectorAll('#files tr.unreadable').length === %d" %
                     len(ODD_ENTRIES), 20, 'the odd entries to be named')
    assert sorted(listed_rows(browser)) == sorted(['good.dat'] + odd), listed_rows(browser)
    # Saves go on: a new file, and one over an odd entry's name, which it replaces.
    browser.type_keys('Snew.dat<enter>Sstring-time.dat<enter>')
    browser.settle()
    saved = bytes(browser.evaluate("Array.from(Module.FS.readFile('/corrix/new.dat'))"))
    wait_stored(browser, '/corrix/new.dat', saved)
    wait_stored(browser, '/corrix/string-time.dat', saved)
    messages = browser.evaluate("document.getElementById('messages').textContent")
    assert messages == '', messages
    browser = case.page('--seed=2')
    browser.settle()
    browser.wait_for("document.querySelectorAll('#files tr.unreadable').length === %d" %
                     (len(ODD_ENTRIES) - 1), 20, 'the odd entries left')
    readable = browser.evaluate("Array.from(document.querySelectorAll('#files tr:not(.unreadable)'"
                                "), (r) => r.cells[0].textContent)")
    assert readable == ['good.dat', 'new.dat', 'string-time.dat'], readable
    # Each odd entry can be deleted, and is gone from the store.
    for path in odd:
        if path == '/corrix/string-time.dat':
            continue
        selector = "#files button[data-entry=%s]" % json.dumps(path)
        browser.click(selector)
        browser.wait_for('document.querySelector(%s) === null' % json.dumps(selector), 20,
                         'the row of ' + path + ' to go')
    assert sorted(stored_keys(browser)) == ['/corrix/good.dat', '/corrix/new.dat',
                                            '/corrix/string-time.dat'], stored_keys(browser)


def test_two_tabs_keep_each_others_saves(case):
    """The page in two tabs of one browser: a save in one is stored beside the other's, not
    taken out when the other stores its folder; a file deleted in a tab goes from the store
    and the other tab's file stays."""
    first = case.page(' '.join(ARGS))
    first.settle()
    second = first.tab()
    try:
        second.open(case.env.server.url('index.html?args=' + urllib.parse.quote(' '.join(ARGS))))
        second.settle()
        saved = {}
        for tab, name in [(second, 'second.dat'), (first, 'first.dat'), (second, 'again.dat')]:
            tab.type_keys('S%s<enter>' % name)
            tab.settle()
            saved[name] = bytes(tab.evaluate("Array.from(Module.FS.readFile('/corrix/%s'))" %
                                             name))
            wait_stored(tab, '/corrix/' + name, saved[name])
        # Each tab has stored its folder after the other's save: nothing of either is gone.
        for name, content in saved.items():
            wait_stored(first, '/corrix/' + name, content)
        first.click("#files button[data-file='first.dat']:last-of-type")
        first.wait_for("!Module.FS.analyzePath('/corrix/first.dat').exists", 20, 'the delete')
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and '/corrix/first.dat' in stored_keys(first):
            time.sleep(0.05)
        assert sorted(stored_keys(first)) == ['/corrix/again.dat', '/corrix/second.dat'], \
            stored_keys(first)
    finally:
        second.close()


# Files the page offers for download equal what the native program writes for the same keys.
DOWNLOAD_CASES = [
    # (keys, file the program writes, the panel's button)
    ('Ssaved.dat<enter>', 'saved.dat', "#files button[data-file='saved.dat']"),
    ('P', 'corrix.prn', '#printer-file'),
]


def test_downloads_equal_native(case):
    for keys, name, button in DOWNLOAD_CASES:
        browser = case.page(' '.join(ARGS))
        browser.settle()
        browser.type_keys(keys)
        browser.settle(timeout=60)
        browser.wait_for('document.querySelector(%r) !== null' % button, 20, button)
        browser.click(button)
        got = browser.wait_download(name)
        folder, _ = case.native(ARGS, keys)
        expected = read(os.path.join(folder, name))
        assert got == expected, '%s: %d bytes downloaded, native wrote %d' % (
            name, len(got), len(expected))
        browser.close()
        case.browser = None


PRINTER_CASES = [
    # (platform option naming the printer file, the file in the panel)
    ('', 'corrix.prn'),
    ('--printer=paper.prn', 'paper.prn'),
]


def test_printer_file_is_kept_while_the_program_runs(case):
    """The printer file's Delete is refused while the program runs, so that a later print
    lands in it; once the program has ended it may go."""
    for option, name in PRINTER_CASES:
        args = ARGS + ([option] if option else [])
        browser = case.page(' '.join(args))
        browser.settle()
        browser.type_keys('P')
        browser.settle(timeout=60)
        delete = "#files button[data-file='%s']:nth-of-type(2)" % name
        browser.wait_for('document.querySelector(%r) !== null' % delete, 20, delete)
        browser.click(delete)
        shown = browser.evaluate("document.getElementById('messages').textContent")
        assert name in shown and 'in use until corrix ends' in shown, (name, shown)
        assert browser.evaluate("Module.FS.analyzePath('/corrix/%s').exists" % name), name
        browser.type_keys('P')
        browser.settle(timeout=60)
        browser.click('#printer-file')
        got = browser.wait_download(name)
        folder, _ = case.native(args, 'PP')
        expected = read(os.path.join(folder, name))
        assert got == expected, '%s: %d bytes downloaded, native wrote %d' % (
            name, len(got), len(expected))
        browser.type_keys('<esc>Y')
        browser.wait_for('corrix.ended', 20, 'the program to end')
        browser.click(delete)
        browser.wait_for("!Module.FS.analyzePath('/corrix/%s').exists" % name, 20,
                         'the printer file to be deleted after the end')
        browser.close()
        case.browser = None


# The paper as the tests know it: dot columns 1/60 inch apart from a quarter inch in, dot rows
# 1/72 inch apart from the sheet's top, on 8.5 x 11 inch sheets (in points, 1/72 inch).
SHEET_POINTS = (612, 792)
DOT_COLUMNS, DOT_ROWS = 480, 792
FIRST_COLUMN_POINTS, COLUMN_POINTS, ROW_POINTS = 18, 72 / 60, 1
# corrix-printout's PNG pages: 5 pixels a point, each dot a disc in its own 6 x 5 pixel box.
PRINTOUT_PIXELS_PER_POINT = 5


def printout_dots(path):
    """The dot places struck on a corrix-printout PNG page, as one string of 0 and 1, row by
    row: a place is struck when its disc's centre pixel is black."""
    width, height, depth, rows, _ = read_png(path)
    scale = PRINTOUT_PIXELS_PER_POINT
    assert (width, height, depth) == (SHEET_POINTS[0] * scale, SHEET_POINTS[1] * scale, 1), (
        path, width, height, depth)
    bits = []
    for row in range(DOT_ROWS):
        line = rows[int((row + 0.5) * ROW_POINTS * scale)]
        for column in range(DOT_COLUMNS):
            x = int((FIRST_COLUMN_POINTS + (column + 0.5) * COLUMN_POINTS) * scale)
            bits.append('0' if line[x // 8] & (0x80 >> (x % 8)) else '1')
    return ''.join(bits)


# The page's sheets: their size in points at a whole number of pixels a point, and the pixel
# at each dot place's centre, 1 where it is inked.
PAGE_DOTS_SCRIPT = '''(() => Array.from(document.querySelectorAll('#paper-pages canvas'), (c) => {
  const scale = c.width / %(width)d;
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let bits = '';
  for (let row = 0; row < %(rows)d; row++) {
    const y = Math.floor((row + 0.5) * %(row_points)r * scale);
    for (let column = 0; column < %(columns)d; column++) {
      const x = Math.floor((%(first)r + (column + 0.5) * %(column_points)r) * scale);
      bits += d[(y * c.width + x) * 4] < 128 ? '1' : '0';
    }
  }
  return {width: c.width, height: c.height, bits: bits};
}))()''' % {'width': SHEET_POINTS[0], 'rows': DOT_ROWS, 'columns': DOT_COLUMNS,
             'row_points': ROW_POINTS, 'first': FIRST_COLUMN_POINTS,
             'column_points': COLUMN_POINTS}


def test_paper_of_the_printer_file(case):
    """The panel's paper: the sheets corrix-printout prints for the same printer file, each
    of the sheet's size, with a dot at every place the printout strikes one and nowhere else."""
    browser = case.page(' '.join(ARGS))
    browser.settle()
    browser.type_keys('P')
    browser.settle(timeout=60)
    browser.click('#paper')
    browser.wait_for("document.querySelectorAll('#paper-pages canvas').length", 20, 'the paper')
    sheets = browser.evaluate(PAGE_DOTS_SCRIPT)
    folder, _ = case.native(ARGS, 'P')
    subprocess.run([case.env.printout, 'corrix.prn', 'paper.png'], cwd=folder, check=True,
                   stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    pages = sorted(f for f in os.listdir(folder) if f.startswith('paper') and f.endswith('.png'))
    assert len(sheets) == len(pages), (len(sheets), pages)
    for number, (sheet, page) in enumerate(zip(sheets, pages), 1):
        scale = sheet['width'] / SHEET_POINTS[0]
        assert scale == int(scale) and sheet['height'] == SHEET_POINTS[1] * scale, (number, sheet)
        expected = printout_dots(os.path.join(folder, page))
        assert '1' in expected, (number, 'the printout has no dot')
        wrong = [i for i in range(len(expected)) if sheet['bits'][i] != expected[i]]
        assert not wrong, 'sheet %d: %d dot places differ from corrix-printout, the first at ' \
            'row %d, column %d (page %s)' % (number, len(wrong), wrong[0] // DOT_COLUMNS,
                                             wrong[0] % DOT_COLUMNS, sheet['bits'][wrong[0]])


def png_size(data):
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise AssertionError('not a PNG')
    return int.from_bytes(data[16:20], 'big'), int.from_bytes(data[20:24], 'big')


def expect_same_picture(page_image, tool_image, what):
    """The two PNG pictures, each decoded by the tests' own reader, pixel by pixel."""
    width, height, page_rows = png_rgb(page_image, "the page's picture")
    tool_width, tool_height, tool_rows = png_rgb(tool_image, "corrix-map's picture")
    assert (width, height) == (tool_width, tool_height), (what, width, height, tool_width,
                                                          tool_height)
    wrong_rows = [y for y in range(height) if page_rows[y] != tool_rows[y]]
    if wrong_rows:
        y = wrong_rows[0]
        x = next(i for i in range(width) if page_rows[y][3 * i:3 * i + 3] !=
                 tool_rows[y][3 * i:3 * i + 3])
        raise AssertionError("%s: %d of %d rows differ from corrix-map's, the first at "
                             "(%d, %d): page %s, corrix-map %s" % (
                                 what, len(wrong_rows), height, x, y,
                                 page_rows[y][3 * x:3 * x + 3].hex(),
                                 tool_rows[y][3 * x:3 * x + 3].hex()))


# Mazes whose VTT pictures are held against corrix-map's: walls, doors, arches and openings in
# many shapes, a maze that reaches the grid's edges, one of a single cell.
VTT_MAZES = [
    ['-n1200', '--seed=11', '-w0.3', '-d0.5', '-a0.5'],
    ['-n2700', '--seed=12', '-w0.6'],
    ['-n1'],
]


def test_vtt_pictures_equal_corrix_maps(case):
    for args in VTT_MAZES:
        keys = 'Svtt.dat<enter>Lvtt.dat<enter>'
        browser = case.page(' '.join(args))
        browser.settle(timeout=60)
        browser.type_keys(keys)
        browser.settle()
        folder, _ = case.native(args, keys)
        browser.click('#export-vtt')
        page_vtt = json.loads(browser.wait_download('vtt.dd2vtt'))
        tool_vtt = json.loads(case.env.native.export(folder, 'vtt.dat', 'map.dd2vtt'))
        expect_same_picture(base64.b64decode(page_vtt['image']),
                            base64.b64decode(tool_vtt['image']), 'the VTT picture of %s' %
                            ' '.join(args))
        browser.close()
        case.browser = None


def test_map_exports_equal_corrix_map(case):
    # Saved and loaded back, the maze on the screen holds its cells in the file's order, as
    # corrix-map reads them.
    keys = 'Sexported.dat<enter>Lexported.dat<enter>'
    browser = case.page(' '.join(ARGS))
    browser.settle()
    browser.type_keys(keys)
    browser.settle()
    folder, _ = case.native(ARGS, keys)
    tool = case.env.native

    # The maze as a save writes it, as the walk page takes it.
    text = browser.evaluate('pageProgram.text(Module._corrix_maze_text())')
    saved, _ = case.native(ARGS, keys + 'Sagain.dat<enter>')
    assert text.encode() == read(os.path.join(saved, 'again.dat')), 'the maze text differs'

    browser.click('#export-json')
    got = browser.wait_download('exported.json')
    assert got == tool.export(folder, 'exported.dat', 'map.json'), 'the JSON differs'

    browser.click('#export-vtt')
    page_vtt = json.loads(browser.wait_download('exported.dd2vtt'))
    tool_vtt = json.loads(tool.export(folder, 'exported.dat', 'map.dd2vtt'))
    page_image = base64.b64decode(page_vtt.pop('image'))
    tool_image = base64.b64decode(tool_vtt.pop('image'))
    assert page_vtt == tool_vtt, 'the VTT geometry differs'
    assert png_size(page_image) == png_size(tool_image), (png_size(page_image),
                                                          png_size(tool_image))
    expect_same_picture(page_image, tool_image, 'the VTT picture')

    for style, option in [('0', '--style=print'), ('1', '--style=screen')]:
        browser.evaluate("document.getElementById('map-style').value = %r" % style)
        name = 'exported.svg'
        path = os.path.join(browser.downloads, name)
        if os.path.exists(path):
            os.remove(path)
        browser.click('#export-svg')
        page_svg = browser.wait_download(name)
        tool_svg = tool.export(folder, 'exported.dat', 'map%s.svg' % style, option)
        if page_svg != tool_svg:
            at = next((i for i, (a, b) in enumerate(zip(page_svg, tool_svg)) if a != b),
                      min(len(page_svg), len(tool_svg)))
            raise AssertionError('%s: the SVG differs from corrix-map\'s from byte %d (%d and %d '
                                 'bytes): page %r, corrix-map %r' % (
                                     option, at, len(page_svg), len(tool_svg),
                                     page_svg[at:at + 60], tool_svg[at:at + 60]))

    # The puzzle's two sheets, the ends chosen and the title given as corrix-map chooses and
    # gives them for the file.
    sheets = []
    for solution, option in [(0, '--puzzle'), (1, '--puzzle=solution')]:
        page_sheet = browser.evaluate('pageMaps.puzzle(0).then((sheets) => sheets[%d])' %
                                      solution, await_promise=True).encode()
        tool_sheet = tool.export(folder, 'exported.dat', 'puzzle%d.svg' % solution, option)
        assert page_sheet == tool_sheet, '%s: the sheet differs from corrix-map\'s' % option
        sheets.append(re.sub(r'^<\?xml[^>]*>\s*', '', tool_sheet.decode()))

    # "Puzzle PDF" hands the browser's print those two sheets in the chosen style, in that
    # order, a page each (the print window stood in for by one that keeps what is written to it).
    browser.evaluate('''(() => {
        window.printed = [];
        window.open = () => ({
            document: { write: (text) => window.printed.push(text), close: () => {} },
            focus: () => {}, print: () => window.printed.push('<print>'),
        });
    })()''')
    browser.evaluate("document.getElementById('map-style').value = '0'")
    browser.click('#export-puzzle')
    printed = browser.evaluate('window.printed')
    assert len(printed) == 2 and printed[1] == '<print>', printed[1:]
    document = printed[0]
    assert document.count('<svg') == 2, document.count('<svg')
    first = document.find(sheets[0])
    second = document.find(sheets[1])
    assert 0 <= first < second, 'the sheets are not printed in order (%d, %d)' % (first, second)
    assert 'svg + svg { break-before: page; }' in document


# The maze's downloads are named after its file: the last one saved or loaded, "untitled"
# before either.
DOWNLOAD_NAME_CASES = [
    # (keys, the panel's button, the download's name)
    ('', '#export-json', 'untitled.json'),
    ('', '#screenshot', 'untitled.png'),
    ('Sfirst.dat<enter>', '#export-svg', 'first.svg'),
    ('Sfirst.dat<enter>Ssecond.maze.dat<enter>', '#export-vtt', 'second.maze.dd2vtt'),
    ('Sfirst.dat<enter>Lfirst.dat<enter>', '#screenshot', 'first.png'),
]


def test_downloads_named_after_the_maze(case):
    for keys, button, name in DOWNLOAD_NAME_CASES:
        browser = case.page(' '.join(ARGS))
        browser.settle()
        browser.type_keys(keys)
        browser.settle()
        browser.click(button)
        browser.wait_download(name)
        browser.close()
        case.browser = None


def test_mouse_in_edit_mode(case):
    browser = case.page(' '.join(ARGS))
    browser.settle()
    browser.type_keys('E')
    browser.settle()
    box = browser.canvas_box()
    scale = box['width'] / SCREEN_WIDTH

    def at(x, y):
        return box['x'] + (x + 0.5) * scale, box['y'] + (y + 0.5) * scale

    script = 'E'
    for x, y, buttons in [(205, 151, 0), (333, 222, 1), (337, 229, 1), (400, 300, 0)]:
        px, py = at(x, y)
        if buttons:
            browser.mouse('mousePressed', px, py, buttons=1, button='left')
        else:
            browser.mouse('mouseMoved', px, py)
        browser.settle()
        script += '<mouse %d %d %d>' % (x, y, buttons)
        if buttons:
            browser.mouse('mouseReleased', px, py, buttons=0, button='left')
            browser.settle()
            script += '<mouse %d %d 0>' % (x, y)
    folder, _ = case.native(ARGS, script)
    case.expect_screen(os.path.join(folder, 'end.png'), 'edit mode after the mouse')


# A button pressed on the screen and let go outside the canvas is let go in the program too;
# the pointer's place outside is in screen pixels past the canvas's edges.
MOUSE_OUTSIDE_CASES = [
    # (name, where the button is let go: CSS pixels from the canvas's bottom right corner)
    ('below', (-306.5, 40)),
    ('right, over the panel', (30, -257.5)),
]


def test_mouse_released_outside_the_canvas(case):
    for name, (dx, dy) in MOUSE_OUTSIDE_CASES:
        browser = case.page(' '.join(ARGS))
        browser.settle()
        browser.type_keys('E')
        browser.settle()
        box = browser.canvas_box()
        scale = box['width'] / SCREEN_WIDTH
        px, py = box['x'] + 333.5 * scale, box['y'] + 222.5 * scale
        browser.mouse('mousePressed', px, py, buttons=1, button='left')
        browser.settle()
        qx, qy = box['x'] + box['width'] + dx, box['y'] + box['height'] + dy
        browser.mouse('mouseMoved', qx, qy, buttons=1)
        browser.settle()
        browser.mouse('mouseReleased', qx, qy, buttons=0, button='left')
        browser.settle()
        x = int((qx - box['x']) // scale)
        y = int((qy - box['y']) // scale)
        assert x >= SCREEN_WIDTH or y >= SCREEN_HEIGHT, (name, x, y)
        script = 'E<mouse 333 222 1><mouse %d %d 1><mouse %d %d 0>' % (x, y, x, y)
        folder, _ = case.native(ARGS, script)
        case.expect_screen(os.path.join(folder, 'end.png'), 'edit mode, let go ' + name)
        browser.close()
        case.browser = None


# A bad option, and a platform option that has no sense in the page, end the program with one
# line on the page and exit code 2.
BAD_OPTION_CASES = [
    # (the page's arguments, the line shown; None: the native program's own line)
    ('-n50 --frobnicate', None),
    ('-n50 --headless', "corrix: option '--headless' does not work in the browser: "
     "the page is the program's window"),
    ('--dir=elsewhere -n50', "corrix: option '--dir' does not work in the browser: "
     "the program's files stay in the folder this browser keeps"),
]


def test_bad_option_shows_message(case):
    for args, line in BAD_OPTION_CASES:
        browser = case.page(args)
        browser.wait_for('corrix.ended', 20, 'the program to end')
        shown = browser.evaluate("document.getElementById('messages').textContent")
        if line is None:
            _, errors = case.native(args.split(), '')
            line = errors.strip()
        assert line and shown == line + '\n', (args, shown, line)
        assert browser.evaluate("!document.getElementById('ended').hidden"), args
        ended = browser.evaluate("document.getElementById('ended-text').textContent")
        assert ended == 'corrix has ended (exit code 2).', (args, ended)
        assert not browser.evaluate("Module.FS.analyzePath('/corrix/elsewhere').exists"), args


def test_end_and_start_again(case):
    browser = case.page(' '.join(ARGS))
    browser.settle()
    browser.type_keys('<esc>Y')
    browser.wait_for('corrix.ended', 20, 'the program to end')
    assert browser.evaluate("!document.getElementById('ended').hidden")
    browser.click('#restart')
    browser.wait_for('typeof corrix === "object" && corrix.waiting && !corrix.ended', 30,
                     'the program to start again')
    folder, _ = case.native(ARGS, '')
    case.expect_screen(os.path.join(folder, 'end.png'), 'the plan after starting again')


def test_a_timed_wait_after_a_key_waits_its_full_time(case):
    """A wait that an event ends early leaves no timer behind: the next wait, begun at once,
    still lasts its own time, by the page's clock; a wait that nothing ends lasts its time."""
    browser = case.page('--frobnicate')
    browser.wait_for('corrix.ended', 20, 'the program to end')
    times = browser.evaluate("""new Promise((resolve) => {
      const began = performance.now();
      pageWaits.wait(600, () => {
        const woken = performance.now();
        pageWaits.wait(600, () => {
          const second = performance.now();
          pageWaits.wait(200, () => resolve([woken - began, second - woken,
                                             performance.now() - second]));
        });
      });
      setTimeout(() => pageWaits.eventQueued(), 150);
    })""", await_promise=True)
    early, full, alone = times
    assert 100 <= early < 500, ('the key did not end the first wait', times)
    assert full >= 590, ("the second wait ended with the first one's timer", times)
    assert 190 <= alone, times


# --- A phone ----------------------------------------------------------------------------------

def screen_pixel(box, x, y):
    """A whole CSS point of the viewport in screen pixel (x, y), and the screen pixel the page's
    pointer takes it for (the canvas may be scaled by any amount on a phone)."""
    px = int(box['x'] + (x + 0.5) * box['width'] / SCREEN_WIDTH)
    py = int(box['y'] + (y + 0.5) * box['height'] / SCREEN_HEIGHT)
    return (px, py), (int((px - box['x']) * SCREEN_WIDTH // box['width']),
                      int((py - box['y']) * SCREEN_HEIGHT // box['height']))


def touch_keys(browser):
    return browser.evaluate("Array.from(document.querySelectorAll('#touch-keys button'), "
                            "(b) => b.dataset.key)")


def small_controls(browser, selector):
    """The controls under selector that are smaller than 44 x 44 CSS pixels."""
    return browser.evaluate("Array.from(document.querySelectorAll(%s)).filter((e) => "
                            "e.offsetParent !== null).map((e) => [e.textContent || e.id, "
                            "e.getBoundingClientRect().width, e.getBoundingClientRect().height])"
                            ".filter(([, w, h]) => w < 44 || h < 44)" %
                            json.dumps(selector + ' button, ' + selector + ' input'))


def expected_touch_keys(facts, screen):
    """The keys the buttons of a screen type, from the native build's legend: each line's
    keys in order, once each, 'any' as a space and the prompt's field not a button."""
    keys = []
    for words in facts['taps'][screen]:
        for word in words.split():
            key = ' ' if word == 'any' else word
            if word != 'text' and key not in keys:
                keys.append(key)
    return keys


def test_phone_plan_and_edit_by_touch(case):
    """On a phone the legend's keys are buttons that type them; a tap on E enters edit mode, a
    tap on the screen is the left button there, a long press the right one held, and N then D
    tapped put a door on the cell tapped, as the native program does with the same mouse."""
    facts = case.env.facts
    browser = case.page(' '.join(ARGS), phone=True)
    browser.settle()
    assert touch_keys(browser) == expected_touch_keys(facts, 'plan'), touch_keys(browser)
    assert small_controls(browser, '#touch') == [], small_controls(browser, '#touch')
    browser.tap("#touch-keys button[data-key='E']")
    browser.settle()
    assert shown_legend(browser) == facts['legends']['edit'], shown_legend(browser)
    assert touch_keys(browser) == expected_touch_keys(facts, 'edit'), touch_keys(browser)
    # Each side's code key is named for the code it gives (W also picks the west side); a
    # screen reader and a tooltip say which, not the whole list of codes.
    names = browser.evaluate("Object.fromEntries(Array.from(document.querySelectorAll("
                             "'#touch-keys button'), (b) => [b.dataset.key, "
                             "b.getAttribute('aria-label')]))")
    for key, wanted in [('D', 'D: door'), ('A', 'A: arch'), ('C', 'C: open'), ('O', 'O: open'),
                        ('U', 'U: unset'), ('W', 'W: pick a side, then; wall'),
                        ('N', 'N: pick a side, then'), ('Escape', 'Escape: leave edit mode')]:
        assert names[key].split(' (')[0] == wanted, (key, names[key])

    box = browser.canvas_box()
    (px, py), (x, y) = screen_pixel(box, 333, 222)
    browser.touch([(px, py)])
    browser.settle()
    for key in ('N', 'D'):
        browser.tap("#touch-keys button[data-key='%s']" % key)
        browser.settle()
    script = 'E<mouse %d %d 0><mouse %d %d 1><mouse %d %d 0>ND' % (x, y, x, y, x, y)
    folder, _ = case.native(ARGS, script)
    case.expect_screen(os.path.join(folder, 'end.png'), 'a door drawn by taps')

    # A long press holds the right button where the finger is, until it is lifted.
    (px, py), (x, y) = screen_pixel(browser.canvas_box(), 250, 180)
    browser.send('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': px, 'y': py}])
    time.sleep(0.8)
    browser.settle()
    script += '<mouse %d %d 0><mouse %d %d 2>' % (x, y, x, y)
    folder, _ = case.native(ARGS, script)
    case.expect_screen(os.path.join(folder, 'end.png'), 'the right button held by a long press')
    browser.send('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])
    browser.settle()
    script += '<mouse %d %d 0>' % (x, y)
    folder, _ = case.native(ARGS, script)
    case.expect_screen(os.path.join(folder, 'end.png'), 'the long press lifted')

    # The buttons work from the keyboard too: Esc's button pressed with Space leaves edit mode.
    browser.evaluate("document.querySelector(\"#touch-keys button[data-key='Escape']\").focus()")
    field_key(browser, ' ', 32, ' ')
    browser.settle()
    assert shown_legend(browser) == facts['legends']['plan'], shown_legend(browser)
    folder, _ = case.native(ARGS, script + '<esc>')
    case.expect_screen(os.path.join(folder, 'end.png'), "the plan after Esc's button")


def field_key(browser, key, virtual_code, text=None):
    """A key press as a phone's keyboard gives it to the text field that has the keyboard,
    which the field acts on (deletes, submits) as on a real key."""
    params = {'key': key, 'code': key, 'windowsVirtualKeyCode': virtual_code}
    if text is not None:
        params['text'] = text
    browser.send('Input.dispatchKeyEvent', type='keyDown', **params)
    browser.send('Input.dispatchKeyEvent', type='keyUp', key=key, code=key,
                 windowsVirtualKeyCode=virtual_code)


def test_phone_prompts_through_the_text_field(case):
    """A prompt opens the text field; its characters, its corrections and Enter reach the
    program as keys: the file saved and the 3-D view are the native program's for the same
    keys."""
    browser = case.page(' '.join(ARGS), phone=True)
    browser.settle()
    browser.tap("#touch-keys button[data-key='S']")
    browser.settle()
    assert browser.evaluate("!document.getElementById('touch-prompt').hidden")
    assert browser.evaluate("document.activeElement.id") == 'touch-text'
    browser.send('Input.insertText', text='tax')
    browser.settle()
    field_key(browser, 'Backspace', 8)
    browser.settle()
    browser.send('Input.insertText', text='p.dat')
    browser.settle()
    browser.tap('#touch-prompt button')
    browser.settle()
    saved = bytes(browser.evaluate("Array.from(Module.FS.readFile('/corrix/tap.dat'))"))
    folder, _ = case.native(ARGS, 'Stap.dat<enter>')
    assert saved == read(os.path.join(folder, 'tap.dat')), 'the saved maze differs'
    assert browser.evaluate("document.getElementById('touch-prompt').hidden")

    browser.tap("#touch-keys button[data-key='3']")
    browser.settle()
    browser.send('Input.insertText', text='45')
    field_key(browser, 'Enter', 13, '\r')
    browser.settle()
    folder, _ = case.native(ARGS, 'Stap.dat<enter>345<enter>')
    case.expect_screen(os.path.join(folder, 'end.png'), 'the 3-D view at 45 typed in the field')


# (width, height) of the phone's screen, and where the touch controls stand: below or beside.
PHONE_LAYOUTS = [(360, 740, 'below'), (390, 844, 'below'), (844, 390, 'beside')]


def test_phone_fits_the_screen(case):
    for page in ('index.html', 'walk.html'):
        for width, height, where in PHONE_LAYOUTS:
            what = '%s at %dx%d' % (page, width, height)
            browser = case.page(' '.join(ARGS), phone=(width, height), path=page)
            browser.settle()
            sizes = browser.evaluate('[document.documentElement.scrollWidth, '
                                     'document.documentElement.clientWidth, innerWidth]')
            assert sizes[0] <= sizes[1] == width, (what, 'scrolls sideways', sizes)
            canvas = browser.box('#screen')
            touch = browser.box('#touch')
            assert canvas['x'] >= 0 and canvas['x'] + canvas['width'] <= width, (what, canvas)
            assert abs(canvas['width'] * 3 - canvas['height'] * 4) < 2, (what, canvas)
            if where == 'below':
                assert touch['y'] >= canvas['y'] + canvas['height'], (what, canvas, touch)
            else:
                assert touch['x'] >= canvas['x'] + canvas['width'], (what, canvas, touch)
                assert canvas['y'] + canvas['height'] <= height, (what, canvas)
            for where in ('#touch', '#panel'):
                assert small_controls(browser, where) == [], (what, small_controls(browser,
                                                                                  where))
            case.browser.close()
            case.browser = None


def test_live_region_follows_the_status_row(case):
    """The status row's words, as the native program's screen text has them, in a polite live
    region, changed once for each key; the canvas is an image named after its screen."""
    facts = case.env.facts
    browser = case.page(' '.join(ARGS))
    browser.settle()
    assert browser.evaluate("document.getElementById('status-row').getAttribute('aria-live')") \
        == 'polite'
    browser.evaluate("""(() => {
      window.liveChanges = 0;
      new MutationObserver(() => liveChanges++).observe(document.getElementById('status-row'),
        {childList: true, characterData: true, subtree: true});
    })()""")
    keys = ''
    for typed, screen in [('E', 'edit'), ('<right>', 'edit'), ('<esc>', 'plan'), ('S', 'name')]:
        keys += typed
        browser.type_keys(typed)
        browser.settle()
        folder, _ = case.native(ARGS, keys + '<text screen.txt>')
        with open(os.path.join(folder, 'screen.txt'), encoding='latin-1') as f:
            row = ' '.join(f.read().split('\n')[0].split())
        shown = browser.evaluate("document.getElementById('status-row').textContent")
        assert shown == row, (keys, shown, row)
        label = browser.evaluate("document.getElementById('screen').getAttribute('aria-label')")
        assert label == 'corrix: ' + facts['screens'][screen], (keys, label)
        assert browser.evaluate("document.getElementById('screen').getAttribute('role')") == 'img'
    assert browser.evaluate('liveChanges') <= 4, browser.evaluate('liveChanges')


def axe_violations(case, browser):
    return browser.axe(case.env.axe)


# The screens of a run, each checked by axe-core: (keys that lead there, the screen).
AXE_STEPS = [('', 'plan'), ('E', 'edit'), ('<esc>3', 'angle'), ('30<enter>', 'view3d'),
             ('x?', 'help'), ('xS', 'name'), ('<esc><esc>', 'exit'), ('Y', 'ended')]


def test_axe_finds_nothing_on_any_screen(case):
    for phone in (False, True):
        browser = case.page(' '.join(ARGS), phone=phone)
        browser.settle()
        for keys, screen in AXE_STEPS:
            browser.type_keys(keys)
            browser.settle()
            found = axe_violations(case, browser)
            assert found == [], ('phone' if phone else 'desktop', screen, found)
        case.browser.close()
        case.browser = None
    # The question box of the close control, and the paper shown.
    browser = case.page(' '.join(ARGS))
    browser.settle()
    browser.type_keys('X')
    browser.settle()
    browser.click('#paper')
    browser.click('#close')
    browser.wait_for("document.getElementById('question').open", 20, 'the question')
    found = axe_violations(case, browser)
    assert found == [], ('the question box', found)


def test_share_link_round_trip(case):
    """Share puts the maze in the address; that address opened in a new page gives back the
    same maze file byte for byte, as a file of the folder that the plan shows; a cut address
    says it holds no whole maze and the program starts as usual."""
    for args, keys in [(ARGS, ''), (['-n2700', '--seed=9', '-w0.3'], 'E<right>ND<esc>'),
                       (['--seed=4', '-n900'], 'Ssaved.dat<enter>Lsaved.dat<enter>')]:
        browser = case.page(' '.join(args))
        browser.settle(timeout=60)
        browser.type_keys(keys)
        browser.settle()
        folder, _ = case.native(args, keys + 'Swanted.dat<enter>')
        wanted = read(os.path.join(folder, 'wanted.dat'))
        browser.click('#share')
        browser.wait_for("location.hash.startsWith('#maze=')", 20, 'the link')
        link = browser.evaluate('location.href')
        fragment = link[link.index('#'):]
        # The page opened with a command line; the link is the page and the maze alone.
        assert link == case.env.server.url('index.html') + fragment, link[:120]
        assert len(fragment) <= 8000, (args, len(fragment))
        assert '/' not in fragment and '+' not in fragment, fragment[:80]
        note = browser.evaluate("document.getElementById('share-note').textContent")
        assert 'link' in note, note
        if args == ARGS:
            # The note says the link is on the clipboard only when the browser took it there.
            for copy, said in [('Promise.resolve()', 'on the clipboard too'),
                               ("Promise.reject(new DOMException('no', 'NotAllowedError'))",
                                'did not let the page copy it')]:
                browser.evaluate("navigator.clipboard.writeText = (text) => { "
                                 "window.copied = text; return %s; }" % copy)
                browser.click('#share')
                browser.wait_for("document.getElementById('share-note').textContent"
                                 ".includes(%s)" % json.dumps(said), 20, said)
                assert browser.evaluate('window.copied') == link
        browser.close()
        case.browser = None

        browser = case.page('--seed=2', fragment=fragment)
        browser.settle()
        got = bytes(browser.evaluate("Array.from(Module.FS.readFile('/corrix/shared.dat'))"))
        assert got == wanted, (args, len(got), len(wanted))
        with open(os.path.join(folder, 'shared.dat'), 'wb') as f:
            f.write(wanted)
        plan, _ = case.native(['-ishared.dat'], '', [os.path.join(folder, 'shared.dat')])
        case.expect_screen(os.path.join(plan, 'end.png'), 'the shared maze in the plan')
        assert browser.evaluate("document.getElementById('messages').textContent") == ''
        browser.close()
        case.browser = None

    for cut in (fragment[:-3], fragment[:len(fragment) // 2], '#maze=d' + 'A' * 40,
                '#maze=x', '#maze=p' + fragment[7:-1]):
        browser = case.page(' '.join(ARGS), fragment=cut)
        browser.settle()
        assert browser.evaluate("document.getElementById('messages').textContent") == \
            'corrix: this link holds no whole maze\n', cut[:40]
        folder, _ = case.native(ARGS, '')
        case.expect_screen(os.path.join(folder, 'end.png'), 'the start after a cut link')
        assert not browser.evaluate("Module.FS.analyzePath('/corrix/shared.dat').exists")
        browser.close()
        case.browser = None


def test_phone_shows_the_programs_messages(case):
    """On a phone upright the program's messages (here a cut link's) stand just under the
    touch keys, in view without a scroll, and in a log a screen reader follows."""
    browser = case.page(' '.join(ARGS), phone=True, fragment='#maze=dAAAA')
    browser.settle()
    box = browser.box('#messages')
    height = browser.evaluate('innerHeight')
    assert browser.evaluate("document.getElementById('messages').textContent") == \
        'corrix: this link holds no whole maze\n'
    assert box['height'] > 0 and box['y'] + box['height'] <= height, (box, height)
    assert browser.evaluate("document.getElementById('messages').getAttribute('role')") == 'log'


def test_offline_after_one_visit(case):
    """After one visit both pages load and run with the server gone; a new build's files
    replace the kept ones."""
    folder = tempfile.mkdtemp(prefix='corrix-offline-')
    case.folders.append(folder)
    site = os.path.join(folder, 'site')
    shutil.copytree(case.env.build_web, site,
                    ignore=shutil.ignore_patterns('CMakeFiles', 'generated', 'include',
                                                  'test-failures', '*.a', 'corrix_fontgen*'))
    server = StaticServer(site)
    browser = case.page(' '.join(ARGS), server=server)
    try:
        browser.settle()
        browser.evaluate('navigator.serviceWorker.ready.then(() => true)', await_promise=True)
        browser.wait_for('navigator.serviceWorker.controller !== null', 20, 'the worker')
    finally:
        server.close()
    for page in ('index.html', 'walk.html'):
        browser.open(server.url(page + '?args=' + urllib.parse.quote(' '.join(ARGS))))
        browser.settle()
        assert browser.status()['frames'] >= 1 and not browser.status()['ended'], page
        if page == 'index.html':
            native, _ = case.native(ARGS, '')
            case.expect_screen(os.path.join(native, 'end.png'), 'the plan offline')
            browser.type_keys('Soffline.dat<enter>')
            browser.settle()
            saved = bytes(browser.evaluate(
                "Array.from(Module.FS.readFile('/corrix/offline.dat'))"))
            wait_stored(browser, '/corrix/offline.dat', saved)
            # The map outputs' program comes from the kept files too: the JSON lists a cell
            # for each line of the saved file.
            browser.click('#export-json')
            exported = json.loads(browser.wait_download('offline.json'))
            assert len(exported['cells']) == saved.count(b'\n'), (len(exported['cells']),
                                                                  saved.count(b'\n'))

    # A new build: another line of the page's script (the page carries its own scripts), and
    # the worker made again from the files.
    with open(os.path.join(site, 'index.html')) as f:
        page = f.read()
    with open(os.path.join(site, 'index.html'), 'w') as f:
        f.write(page.replace('</body>', '<script>window.corrixNewBuild = true;</script>\n</body>'))
    subprocess.run(['node', os.path.join(case.env.source, 'cmake', 'web_offline.js'), site,
                    os.path.join(case.env.source, 'web', 'sw.js.in'), 'index.html',
                    'walk.html'], check=True, timeout=60)
    server = StaticServer(site, port=server.port)
    try:
        browser.open(server.url('index.html'))
        browser.wait_for('window.corrixNewBuild === true', 20, 'the new build online')
        with open(os.path.join(site, 'sw.js')) as f:
            cache = re.search(r"const CACHE = CACHE_PREFIX \+ '([0-9a-f]+)'", f.read()).group(1)
        # The new build's worker, once it has taken over, keeps its own cache alone.
        kept = browser.evaluate("""new Promise((resolve) => {
          const until = Date.now() + 20000;
          const check = () => caches.keys().then((names) => {
            if ((names.length === 1 && names[0] === 'corrix-' + %s) || Date.now() > until) {
              resolve(names);
            } else {
              navigator.serviceWorker.getRegistration().then((r) => r && r.update());
              setTimeout(check, 200);
            }
          });
          check(); })""" % json.dumps(cache), await_promise=True)
        assert kept == ['corrix-' + cache], kept
    finally:
        server.close()
    browser.open(server.url('index.html'))
    browser.settle()
    assert browser.evaluate('window.corrixNewBuild === true'), 'the old build was kept offline'


def test_a_full_store_is_said_and_the_program_goes_on(case):
    """With a small quota a save that cannot be stored says the browser's storage is full;
    the program goes on drawing and taking keys, keeps the maze, and stores once there is
    room again."""
    big = ['-n2700', '--seed=3']
    browser = case.page(' '.join(big))
    browser.settle(timeout=60)
    origin = case.env.server.url('')[:-1]
    browser.send('Storage.overrideQuotaForOrigin', origin=origin, quotaSize=90000)
    try:
        for name in ('one', 'two', 'three', 'four'):
            browser.type_keys('S%s.dat<enter>' % name)
            browser.settle(timeout=20)
        messages = browser.evaluate("document.getElementById('messages').textContent")
        assert "the browser's storage is full" in messages, messages
        assert messages.count('storage is full') == 1, messages
        frames = browser.status()['frames']
        browser.type_keys('?')
        browser.settle(timeout=20)
        assert browser.status()['frames'] > frames, 'no frame after the full store'
        browser.type_keys('x')
        browser.settle(timeout=20)
        # The maze is the one the native program has after the same keys.
        keys = ''.join('S%s.dat<enter>' % name for name in ('one', 'two', 'three', 'four'))
        folder, _ = case.native(big, keys + '?x')
        case.expect_screen(os.path.join(folder, 'end.png'), 'the plan after the full store')
    finally:
        browser.send('Storage.overrideQuotaForOrigin', origin=origin)
    folder, _ = case.native(big, 'Sagain.dat<enter>')
    wanted = read(os.path.join(folder, 'again.dat'))
    browser.type_keys('Sagain.dat<enter>')
    browser.settle(timeout=20)
    wait_stored(browser, '/corrix/again.dat', wanted)


CASES = [
    test_first_frame,
    test_waiting_sets_no_timer,
    test_screens_equal_native,
    test_legend_follows_screen,
    test_title_and_leaving_with_unsaved_changes,
    test_close_asks_as_the_window_does,
    test_save_and_leave_that_fails_asks_again,
    test_program_keys_are_kept_from_the_browser,
    test_panel_controls_keep_their_keys,
    test_bell_flashes_the_screen,
    test_save_reload_load,
    test_upload_then_load,
    test_carve_panel_writes_the_maze_corrix_map_carves,
    test_unreadable_stored_entries,
    test_stored_entries_of_any_shape,
    test_two_tabs_keep_each_others_saves,
    test_downloads_equal_native,
    test_map_exports_equal_corrix_map,
    test_vtt_pictures_equal_corrix_maps,
    test_downloads_named_after_the_maze,
    test_printer_file_is_kept_while_the_program_runs,
    test_paper_of_the_printer_file,
    test_mouse_in_edit_mode,
    test_mouse_released_outside_the_canvas,
    test_bad_option_shows_message,
    test_end_and_start_again,
    test_a_timed_wait_after_a_key_waits_its_full_time,
    test_phone_plan_and_edit_by_touch,
    test_phone_prompts_through_the_text_field,
    test_phone_fits_the_screen,
    test_live_region_follows_the_status_row,
    test_axe_finds_nothing_on_any_screen,
    test_share_link_round_trip,
    test_phone_shows_the_programs_messages,
    test_offline_after_one_visit,
    test_a_full_store_is_said_and_the_program_goes_on,
]


class Env:
    pass


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--build-web', required=True)
    parser.add_argument('--corrix', required=True, help='the native program')
    parser.add_argument('--corrix-map', required=True, help='the native map tool')
    parser.add_argument('--corrix-printout', required=True, help='the native printout tool')
    parser.add_argument('--fixtures', required=True)
    parser.add_argument('--page-facts', required=True,
                        help='the native program that prints the page\'s facts')
    parser.add_argument('--axe', required=True, help="axe-core's axe.min.js")
    parser.add_argument('-k', default='', help='run only the cases whose name holds this')
    options = parser.parse_args()

    env = Env()
    env.server = StaticServer(os.path.abspath(options.build_web))
    env.native = Native(os.path.abspath(options.corrix), os.path.abspath(options.corrix_map))
    env.printout = os.path.abspath(options.corrix_printout)
    env.fixtures = os.path.abspath(options.fixtures)
    env.axe = os.path.abspath(options.axe)
    env.build_web = os.path.abspath(options.build_web)
    env.source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    env.facts = json.loads(subprocess.run([os.path.abspath(options.page_facts)], check=True,
                                          capture_output=True, timeout=60).stdout)
    env.failures = os.path.join(os.path.abspath(options.build_web), 'test-failures')
    shutil.rmtree(env.failures, ignore_errors=True)
    try:
        passed, failed = run_cases(CASES, lambda name: Case(env, name), options.k)
    finally:
        env.server.close()
    print('web: %d passed, %d failed' % (passed, failed))
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == '__main__':
    sys.exit(main())
