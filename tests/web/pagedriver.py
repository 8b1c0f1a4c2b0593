"""Drives the browser build in headless Chromium: serves build-web/ on loopback, starts the
browser with a throw-away profile, and speaks the DevTools protocol to one page (keys, mouse,
script evaluation, canvas pixels, screenshots, downloads)."""

import base64
import email.utils
import functools
import gzip
import http.server
import io
import json
import os
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.request
import zlib

import websocket

try:
    import brotli
except ImportError:  # scripts/deps web installs it; without it gzip alone is offered
    brotli = None


class PageError(Exception):
    pass


# The files a web host compresses on the way (text, the program and its glue), and the
# compressed bytes, made once for each file as it is now.
_COMPRESSED_TYPES = ('.html', '.js', '.css', '.wasm', '.json', '.webmanifest', '.svg', '.txt')
_compressed = {}
_compressed_lock = threading.Lock()


def _compress(path, encoding):
    stat = os.stat(path)
    key = (path, encoding, stat.st_mtime_ns, stat.st_size)
    with _compressed_lock:
        body = _compressed.get(key)
    if body is None:
        with open(path, 'rb') as f:
            data = f.read()
        body = brotli.compress(data, quality=11) if encoding == 'br' else \
            gzip.compress(data, compresslevel=9, mtime=0)
        with _compressed_lock:
            _compressed[key] = body
    return body


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    """A static server as web hosts are: text and the program compressed with brotli or gzip
    as the request's Accept-Encoding allows (brotli first)."""
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{'.wasm': 'application/wasm', '.js': 'text/javascript',
                             '.webmanifest': 'application/manifest+json'})
    cache = False

    def end_headers(self):
        if not self.cache:
            self.send_header('Cache-Control', 'no-store')
        super().end_headers()

    def _encoding(self):
        offered = [part.split(';')[0].strip().lower()
                   for part in self.headers.get('Accept-Encoding', '').split(',')]
        if brotli is not None and 'br' in offered:
            return 'br'
        if 'gzip' in offered:
            return 'gzip'
        return None

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split('?')[0].endswith('/'):
            path = os.path.join(path, 'index.html')
        encoding = self._encoding()
        if encoding is None or not os.path.isfile(path) or \
                not path.endswith(_COMPRESSED_TYPES):
            return super().send_head()
        modified = int(os.stat(path).st_mtime)
        since = self.headers.get('If-Modified-Since')
        if self.cache and since:
            try:
                if int(email.utils.parsedate_to_datetime(since).timestamp()) >= modified:
                    self.send_response(304)
                    self.send_header('Vary', 'Accept-Encoding')
                    self.end_headers()
                    return None
            except (TypeError, ValueError, OverflowError):
                pass
        body = _compress(path, encoding)
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', encoding)
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Last-Modified', self.date_time_string(modified))
        self.end_headers()
        return io.BytesIO(body)

    def log_message(self, *args):
        pass


class _CachingHandler(_QuietHandler):
    cache = True


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A browser that navigates away while a file is still coming closes the connection:
        # a web server's everyday event, not a fault to print a traceback for.
        if isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            return
        super().handle_error(request, client_address)


class StaticServer:
    """build-web/ on 127.0.0.1 at a free port; the tests forbid caching, so that each page
    loads the build as it is now, and a benchmark allows it, as a web host would."""

    def __init__(self, folder, cache=False, port=0):
        handler = functools.partial(_CachingHandler if cache else _QuietHandler,
                                    directory=folder)
        self.httpd = _Server(('127.0.0.1', port), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return 'http://127.0.0.1:%d/%s' % (self.port, path)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def find_chromium():
    for name in ('chromium', 'chromium-browser', 'google-chrome'):
        path = shutil.which(name)
        if path:
            return path
    raise PageError('no Chromium found (scripts/deps web installs it)')


class Browser:
    """One headless Chromium with one page, its own profile (IndexedDB) and download folder."""

    def __init__(self, timeout=60):
        self.profile = tempfile.mkdtemp(prefix='corrix-chromium-')
        self.downloads = os.path.join(self.profile, 'downloads')
        os.makedirs(self.downloads)
        command = [find_chromium(), '--headless=new', '--no-sandbox', '--no-first-run',
                   '--no-default-browser-check', '--disable-gpu', '--disable-extensions',
                   '--disable-background-networking', '--disable-sync',
                   '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                   '--disable-backgrounding-occluded-windows', '--mute-audio',
                   '--force-device-scale-factor=1', '--window-size=1400,1000',
                   '--remote-debugging-port=0', '--remote-allow-origins=*',
                   '--user-data-dir=' + self.profile, 'about:blank']
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, 'DevToolsActivePort')
        deadline = time.monotonic() + timeout
        port = None
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise PageError('Chromium exited at start (code %d)' % self.process.returncode)
            try:
                with open(port_file) as f:
                    port = int(f.readline().strip())
                break
            except (OSError, ValueError):
                time.sleep(0.05)
        if port is None:
            self.close()
            raise PageError('Chromium did not open its DevTools port')
        self.port = port
        target = None
        while time.monotonic() < deadline:
            try:
                with urllib.request.urlopen('http://127.0.0.1:%d/json/list' % port) as r:
                    pages = [t for t in json.load(r) if t.get('type') == 'page']
                if pages:
                    target = pages[0]
                    break
            except OSError:
                pass
            time.sleep(0.05)
        if target is None:
            self.close()
            raise PageError('Chromium has no page')
        self.ws = websocket.create_connection(target['webSocketDebuggerUrl'], timeout=timeout,
                                              suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.dialogs = []
        self.send('Page.enable')
        self.send('Runtime.enable')
        # Downloads go to the profile's own folder: the browser's setting, on its own socket.
        with urllib.request.urlopen('http://127.0.0.1:%d/json/version' % port) as r:
            browser_socket = json.load(r)['webSocketDebuggerUrl']
        self.browser_ws = websocket.create_connection(browser_socket, timeout=timeout,
                                                      suppress_origin=True)
        self.browser_ws.send(json.dumps({'id': 1, 'method': 'Browser.setDownloadBehavior',
                                         'params': {'behavior': 'allow',
                                                    'downloadPath': self.downloads}}))
        while json.loads(self.browser_ws.recv()).get('id') != 1:
            pass

    def close(self):
        try:
            if getattr(self, 'browser_ws', None) is not None:
                self.browser_ws.send(json.dumps({'id': 2, 'method': 'Browser.close'}))
                self.process.wait(timeout=10)
        except Exception:
            pass
        for socket in (getattr(self, 'ws', None), getattr(self, 'browser_ws', None)):
            try:
                if socket is not None:
                    socket.close()
            except Exception:
                pass
        try:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def tab(self):
        """Another tab of this browser (the same profile, so the same stored folder), driven
        as the first one is; closing it closes that tab alone."""
        self.browser_ws.send(json.dumps({'id': 3, 'method': 'Target.createTarget',
                                         'params': {'url': 'about:blank'}}))
        while True:
            message = json.loads(self.browser_ws.recv())
            if message.get('id') == 3:
                target = message['result']['targetId']
                break
        with urllib.request.urlopen('http://127.0.0.1:%d/json/list' % self.port) as r:
            found = [t for t in json.load(r) if t.get('id') == target]
        if not found:
            raise PageError('Chromium opened no second tab')
        return Tab(self, target, found[0]['webSocketDebuggerUrl'])

    # --- The protocol ---------------------------------------------------------------------

    def send(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.ws.send(json.dumps({'id': ident, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get('id') == ident:
                if 'error' in message:
                    raise PageError('%s: %s' % (method, message['error'].get('message')))
                return message.get('result', {})
            if 'method' in message:
                self.events.append(message)
                if message['method'] == 'Page.javascriptDialogOpening':
                    # The page asks before it is left (or confirms a delete): recorded and
                    # answered yes, so that the tests can go on.
                    self.dialogs.append(message['params'].get('type'))
                    self.next_id += 1
                    self.ws.send(json.dumps({'id': self.next_id,
                                             'method': 'Page.handleJavaScriptDialog',
                                             'params': {'accept': True}}))

    def evaluate(self, expression, await_promise=False):
        result = self.send('Runtime.evaluate', expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if 'exceptionDetails' in result:
            details = result['exceptionDetails']
            text = details.get('exception', {}).get('description') or details.get('text')
            raise PageError('script failed: %s\n  in: %s' % (text, expression[:200]))
        return result['result'].get('value')

    def wait_for(self, expression, timeout=30, what=None):
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise PageError('timed out waiting for %s' % (what or expression))
            time.sleep(0.02)

    # --- The page -------------------------------------------------------------------------

    def open(self, url, timeout=30):
        self.send('Page.navigate', url=url)
        self.wait_for("document.readyState === 'complete' && typeof corrix === 'object'",
                      timeout, 'the page to load')

    def reload(self, timeout=30):
        self.send('Page.reload', ignoreCache=True)
        time.sleep(0.1)
        self.wait_for("document.readyState === 'complete' && typeof corrix === 'object'",
                      timeout, 'the page to reload')

    def status(self):
        return self.evaluate('({frames: corrix.frames, waiting: corrix.waiting, '
                             'ended: corrix.ended})')

    def settle(self, timeout=30):
        """Waits until the program waits for input (or has ended) with every key taken."""
        self.wait_for('corrix.waiting || corrix.ended', timeout, 'the program to wait')
        # Two turns of the page, so that queued keys reach the program and it waits again.
        self.evaluate('new Promise(r => setTimeout(r, 30))', await_promise=True)
        self.wait_for('corrix.waiting || corrix.ended', timeout, 'the program to wait')

    def key(self, key, code, text=None, modifiers=0):
        """One key press as the browser would send it (KeyboardEvent key and code)."""
        params = {'key': key, 'code': code, 'modifiers': modifiers}
        if text is not None:
            params['text'] = text
        self.send('Input.dispatchKeyEvent', type='keyDown', **params)
        self.send('Input.dispatchKeyEvent', type='keyUp', key=key, code=code,
                  modifiers=modifiers)

    def type_keys(self, script):
        """Types a small key script: characters as themselves, <name> for named keys."""
        i = 0
        while i < len(script):
            if script[i] == '<':
                end = script.index('>', i)
                name = script[i + 1:end]
                self.key(*NAMED_KEYS[name])
                i = end + 1
                continue
            ch = script[i]
            if ch.isalpha():
                code = 'Key' + ch.upper()
            elif ch.isdigit():
                code = 'Digit' + ch
            else:
                code = PUNCTUATION_CODES.get(ch, '')
            self.key(ch, code, text=ch)
            i += 1

    def canvas_box(self):
        return self.evaluate("(() => { const r = document.getElementById('screen')"
                             ".getBoundingClientRect(); return {x: r.left, y: r.top, "
                             "width: r.width, height: r.height}; })()")

    def mouse(self, kind, x, y, buttons=0, button='none'):
        """A pointer event at CSS pixel (x, y) of the viewport."""
        self.send('Input.dispatchMouseEvent', type=kind, x=x, y=y, buttons=buttons,
                  button=button, clickCount=1 if kind != 'mouseMoved' else 0)

    def canvas_indices(self, palette):
        """The canvas's 640 x 480 pixels as colour indices (-1 where no palette colour)."""
        data = self.evaluate("(() => { const c = document.getElementById('screen');"
                             "const d = c.getContext('2d').getImageData(0, 0, c.width, c.height)"
                             ".data; let s = ''; for (let i = 0; i < d.length; i += 4) {"
                             "s += String.fromCharCode(d[i], d[i + 1], d[i + 2]); }"
                             "return btoa(s); })()")
        rgb = base64.b64decode(data)
        lookup = {bytes(colour): index for index, colour in enumerate(palette)}
        return [lookup.get(rgb[i:i + 3], -1) for i in range(0, len(rgb), 3)]

    def screenshot(self, path):
        result = self.send('Page.captureScreenshot', format='png')
        with open(path, 'wb') as f:
            f.write(base64.b64decode(result['data']))

    def click(self, selector):
        self.evaluate('document.querySelector(%s).click()' % json.dumps(selector))

    # --- A phone ------------------------------------------------------------------------

    def phone(self, width=390, height=844):
        """The page as a phone shows it: a touch screen (pointer: coarse) of width x height CSS
        pixels, upright."""
        self.send('Emulation.setDeviceMetricsOverride', width=width, height=height,
                  deviceScaleFactor=1, mobile=True)
        self.send('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)

    def touch(self, points):
        """A finger's way: points [(x, y), ...] in CSS pixels of the viewport, down at the
        first, moved through the others, lifted at the last."""
        self.send('Input.dispatchTouchEvent', type='touchStart',
                  touchPoints=[{'x': points[0][0], 'y': points[0][1]}])
        for x, y in points[1:]:
            self.send('Input.dispatchTouchEvent', type='touchMove',
                      touchPoints=[{'x': x, 'y': y}])
        self.send('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])

    def hold(self, x, y, seconds):
        """A finger held still at (x, y) for seconds, then lifted."""
        self.send('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': x, 'y': y}])
        time.sleep(seconds)
        self.send('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])

    def box(self, selector):
        return self.evaluate("(() => { const e = document.querySelector(%s); if (!e) return null;"
                             " const r = e.getBoundingClientRect(); return {x: r.left, y: r.top,"
                             " width: r.width, height: r.height}; })()" % json.dumps(selector))

    def tap(self, selector):
        """A tap in the middle of the element, scrolled into view first."""
        self.evaluate('document.querySelector(%s).scrollIntoView({block: "center"})' %
                      json.dumps(selector))
        box = self.box(selector)
        if box is None:
            raise PageError('nothing to tap at %s' % selector)
        self.touch([(box['x'] + box['width'] / 2, box['y'] + box['height'] / 2)])

    def axe(self, script_path):
        """axe-core's violations on the page as it stands: [(rule, [targets])]."""
        if not self.evaluate("typeof axe === 'object'"):
            with open(script_path) as f:
                self.evaluate(f.read())
        found = self.evaluate("axe.run(document, {resultTypes: ['violations']})"
                              ".then((r) => r.violations.map((v) => [v.id, v.nodes.map("
                              "(n) => n.target.join(' '))]))", await_promise=True)
        return [tuple(v) for v in found]

    def wait_download(self, name, timeout=30):
        """The bytes of the download of that name, once the browser has finished it."""
        path = os.path.join(self.downloads, name)
        deadline = time.monotonic() + timeout
        last_size = -1
        while time.monotonic() < deadline:
            partial = [f for f in os.listdir(self.downloads) if f.endswith('.crdownload')]
            if os.path.exists(path) and not partial:
                size = os.path.getsize(path)
                if size == last_size:
                    with open(path, 'rb') as f:
                        return f.read()
                last_size = size
            time.sleep(0.1)
        raise PageError('no download of %s' % name)

    def set_file_input(self, selector, paths):
        document = self.send('DOM.getDocument')
        node = self.send('DOM.querySelector', nodeId=document['root']['nodeId'],
                         selector=selector)
        self.send('DOM.setFileInputFiles', nodeId=node['nodeId'], files=paths)


class Tab(Browser):
    """A second tab of a Browser: its own page and socket, the first one's process."""

    def __init__(self, owner, target, socket_url):
        self.owner = owner
        self.target = target
        self.ws = websocket.create_connection(socket_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.dialogs = []
        self.send('Page.enable')
        self.send('Runtime.enable')

    def close(self):
        try:
            self.owner.browser_ws.send(json.dumps({'id': 4, 'method': 'Target.closeTarget',
                                                   'params': {'targetId': self.target}}))
            while json.loads(self.owner.browser_ws.recv()).get('id') != 4:
                pass
        finally:
            self.ws.close()


NAMED_KEYS = {
    'enter': ('Enter', 'Enter', '\r'),
    'esc': ('Escape', 'Escape'),
    'bs': ('Backspace', 'Backspace'),
    'tab': ('Tab', 'Tab'),
    'up': ('ArrowUp', 'ArrowUp'),
    'down': ('ArrowDown', 'ArrowDown'),
    'left': ('ArrowLeft', 'ArrowLeft'),
    'right': ('ArrowRight', 'ArrowRight'),
    'home': ('Home', 'Home'),
    'end': ('End', 'End'),
    'pgup': ('PageUp', 'PageUp'),
    'pgdn': ('PageDown', 'PageDown'),
    'ctrl-z': ('z', 'KeyZ', None, 2),
    'ctrl-y': ('y', 'KeyY', None, 2),
}

PUNCTUATION_CODES = {
    '.': 'Period', ',': 'Comma', '-': 'Minus', '/': 'Slash', ' ': 'Space', '?': 'Slash',
    '_': 'Minus', '=': 'Equal', ';': 'Semicolon',
}


def run_cases(cases, make_case, only='', label=''):
    """Runs each test_ function of cases whose name holds only, each on a case of its own
    from make_case(name), printing a line a case (label before the name); returns the
    numbers passed and failed."""
    passed = failed = 0
    for test in cases:
        name = test.__name__[len('test_'):]
        if only not in name:
            continue
        case = make_case(name)
        ok = False
        started = time.monotonic()
        try:
            test(case)
            ok = True
        except (AssertionError, PageError) as error:
            print('FAIL %s%s: %s' % (label, name, error))
        except Exception:
            print('FAIL %s%s:' % (label, name))
            traceback.print_exc(file=sys.stdout)
        finally:
            case.close(failed=not ok)
        if ok:
            passed += 1
            print('ok   %s%s (%.1f s)' % (label, name, time.monotonic() - started))
        else:
            failed += 1
        sys.stdout.flush()
    return passed, failed


def read_png(path):
    """A PNG without interlace, one channel (palette or grey), as (width, height, depth, rows,
    palette): its rows unfiltered, as bytes; a reader of its own, so that the native pictures
    are read without the program's code."""
    with open(path, 'rb') as f:
        data = f.read()
    return decode_png(data, path)


# The channels of each PNG colour type: grey, -, RGB, palette, grey and alpha, -, RGBA.
PNG_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def png_rgb(data, what='the picture'):
    """A PNG of any colour type as (width, height, rows): each row the bytes of its red, green
    and blue channels, three bytes a pixel, alpha left out; palette and grey pictures of 1, 2,
    4 or 8 bits a pixel as well as 8-bit RGB and RGBA."""
    width, height, depth, rows, palette, kind = decode_png(data, what, any_kind=True)
    channels = PNG_CHANNELS[kind]
    if kind in (0, 3):
        if depth not in (1, 2, 4, 8):
            raise PageError('%s has %d bits a pixel' % (what, depth))
        per_byte = 8 // depth
        mask = (1 << depth) - 1
        # Each byte as the pixel values it packs, the leftmost in its highest bits.
        spread = [bytes((b >> (8 - depth * (i + 1))) & mask for i in range(per_byte))
                  for b in range(256)]
        if kind == 3:
            colours = [bytes(c) for c in palette] + [b'\0\0\0'] * (256 - len(palette))
        else:
            colours = [bytes([v * 255 // mask] * 3) for v in range(mask + 1)] + \
                [b'\0\0\0'] * (255 - mask)
        table = [colours[v] for v in range(256)]
        out = []
        for row in rows:
            values = b''.join(spread[b] for b in row)[:width]
            out.append(b''.join(table[v] for v in values))
        return width, height, out
    if depth != 8:
        raise PageError('%s is not an 8-bit colour PNG' % what)
    out = []
    for row in rows:
        if channels == 3:
            out.append(bytes(row))
        elif channels == 4:
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = row[0::4], row[1::4], row[2::4]
            out.append(bytes(rgb))
        else:  # grey and alpha
            grey = row[0::2]
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = grey, grey, grey
            out.append(bytes(rgb))
    return width, height, out


def decode_png(data, path, any_kind=False):
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise PageError('%s is no PNG' % path)
    at = 8
    idat = b''
    palette = []
    width = height = depth = colour_type = 0
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], 'big')
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b'IHDR':
            width = int.from_bytes(body[0:4], 'big')
            height = int.from_bytes(body[4:8], 'big')
            depth = body[8]
            colour_type = body[9]
            if ((colour_type not in (0, 3) and not any_kind) or colour_type not in PNG_CHANNELS
                    or body[12]):
                raise PageError('%s is not a one-channel PNG without interlace' % path)
        elif kind == b'PLTE':
            palette = [body[i:i + 3] for i in range(0, len(body), 3)]
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
    raw = zlib.decompress(idat)
    channels = PNG_CHANNELS[colour_type]
    stride = (width * depth * channels + 7) // 8
    step = max(1, depth * channels // 8)  # the bytes a filter looks back
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        if kind != 0:
            for x in range(stride):
                left = row[x - step] if x >= step else 0
                up = previous[x]
                corner = previous[x - step] if x >= step else 0
                if kind == 1:
                    row[x] = (row[x] + left) & 255
                elif kind == 2:
                    row[x] = (row[x] + up) & 255
                elif kind == 3:
                    row[x] = (row[x] + (left + up) // 2) & 255
                elif kind == 4:
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                    row[x] = (row[x] + guess) & 255
        rows.append(bytes(row))
        previous = row
    if any_kind:
        return width, height, depth, rows, palette, colour_type
    return width, height, depth, rows, palette


def read_png_indices(path):
    """An 8-bit palette PNG as (width, height, indices, palette)."""
    width, height, depth, rows, palette = read_png(path)
    if depth != 8 or not palette:
        raise PageError('%s is not an 8-bit palette PNG' % path)
    indices = [v for row in rows for v in row]
    return width, height, indices, palette


def serve(folder, port):
    """Serves folder on 127.0.0.1 until interrupted (scripts/web)."""
    handler = functools.partial(_QuietHandler, directory=folder)
    httpd = _Server(('127.0.0.1', port), handler)
    print('corrix: serving %s at http://127.0.0.1:%d/index.html (Ctrl+C stops)' %
          (folder, httpd.server_address[1]), flush=True)
    try:
        httpd.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        httpd.server_close()


if __name__ == '__main__':
    import sys
    if len(sys.argv) == 4 and sys.argv[1] == 'serve':
        serve(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit('usage: pagedriver.py serve FOLDER PORT')
