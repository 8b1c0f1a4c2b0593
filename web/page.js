// The page around corrix: the canvas the program draws into, the browser-kept folder its files
// live in, the file panel, the key legend, and the read-only status object window.corrix.
// The program's side of the calls below is the browser backend (host_web.cpp).
'use strict';

var Module = (function () {
  const FOLDER = '/corrix';
  const WIDTH = 640;
  const HEIGHT = 480;

  const status = { frames: 0, waiting: false, ended: false };
  window.corrix = Object.freeze({
    get frames() { return status.frames; },   // screens presented
    get waiting() { return status.waiting; }, // the program waits for input
    get ended() { return status.ended; },     // the program has ended
  });

  const canvas = document.getElementById('screen');
  const frame = document.getElementById('frame');
  const context = canvas.getContext('2d', { alpha: false });
  const picture = context.createImageData(WIDTH, HEIGHT);

  // The command line comes from the address: index.html?args=-n1500%20--seed=7
  const params = new URLSearchParams(window.location.search);
  const args = (params.get('args') || '').split(/\s+/).filter((word) => word.length > 0);
  let printerName = 'corrix.prn';
  for (const word of args) {
    if (word.startsWith('--printer=')) {
      printerName = word.slice('--printer='.length);
    }
  }

  // --- The screen -------------------------------------------------------------------------

  // Whole-number scaling in device pixels, so that every screen pixel covers the same square
  // of device pixels whatever the page's zoom.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const wide = window.innerWidth >= WIDTH + 340;
    const roomX = (wide ? window.innerWidth - 320 : window.innerWidth) - 16;
    const roomY = window.innerHeight - 16;
    const factor = Math.max(1, Math.floor(Math.min(roomX * ratio / WIDTH, roomY * ratio / HEIGHT)));
    canvas.style.width = (WIDTH * factor / ratio) + 'px';
    canvas.style.height = (HEIGHT * factor / ratio) + 'px';
  }
  window.addEventListener('resize', fitCanvas);
  fitCanvas();
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  canvas.addEventListener('mousedown', () => canvas.focus());
  // The buttons of the panel give the keyboard back to the program once clicked with the
  // mouse; one worked from the keyboard keeps it, so that Tab goes on to the next control.
  document.addEventListener('click', (event) => {
    if (event.target instanceof HTMLButtonElement && event.detail > 0) {
      event.target.blur();
    }
  });
  // The upload's label stands for the hidden file input: Enter or Space on it opens the
  // browser's file chooser.
  const uploadLabel = document.querySelector("label[for='upload']");
  uploadLabel.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      document.getElementById('upload').click();
    }
  });

  // While one of the panel's own controls has the keyboard its keys are the browser's, not
  // the program's.
  const PANEL_CONTROLS = 'button, select, input, textarea, label.button';
  function panelFocused() {
    const focused = document.activeElement;
    return focused instanceof Element && focused.closest('#panel') !== null &&
      focused.matches(PANEL_CONTROLS);
  }
  window.addEventListener('load', () => canvas.focus());

  // --- Waiting ----------------------------------------------------------------------------

  let waits = 0;
  let wake = null;      // resumes the waiting program
  let waitTimer = null; // the wait's time-out
  let yieldWake = null;
  const turns = new MessageChannel();
  turns.port1.onmessage = () => {
    const resume = yieldWake;
    yieldWake = null;
    if (resume) {
      resume();
    }
  };

  function endWait() {
    if (waitTimer !== null) {
      clearTimeout(waitTimer);
      waitTimer = null;
    }
    const resume = wake;
    wake = null;
    status.waiting = false;
    if (resume) {
      resume();
    }
  }

  const page = {
    present(pixels) {
      picture.data.set(pixels);
      context.putImageData(picture, 0, 0);
      status.frames++;
      if (status.frames === 1) {
        performance.mark('corrix-first-frame');
      }
    },
    // The program has nothing to do until input comes: no timer runs unless it asked for one.
    wait(timeoutMs, resume) {
      if (waits++ === 0) {
        performance.mark('corrix-first-wait');
      }
      wake = resume;
      status.waiting = true;
      if (timeoutMs >= 0) {
        waitTimer = setTimeout(endWait, timeoutMs);
      }
      storeFolder();
      showLegend();
      listFiles();
    },
    // An event is queued: a waiting program resumes once the event's handler has returned.
    eventQueued() {
      if (wake !== null) {
        queueMicrotask(() => {
          if (wake !== null) {
            endWait();
          }
        });
      }
    },
    // One turn of the browser in the middle of work (carving): a message to ourselves comes
    // back as soon as the browser has drawn and taken its events, with no timer's delay.
    yieldTurn(resume) {
      yieldWake = resume;
      turns.port2.postMessage(0);
    },
    bell() {
      frame.classList.add('bell');
      setTimeout(() => frame.classList.remove('bell'), 120);
    },
    toggleFullscreen() {
      if (document.fullscreenElement) {
        document.exitFullscreen();
      } else if (frame.requestFullscreen) {
        frame.requestFullscreen().catch(() => {});
      }
    },
    opened() {
      performance.mark('corrix-opened');
      showLegend();
    },
    closed() {},
    panelFocused: panelFocused,
    ended(code) {
      status.ended = true;
      status.waiting = false;
      storeFolder();
      listFiles();
      showLegend();
      document.getElementById('ended-text').textContent =
        code === 0 ? 'corrix has ended.' : 'corrix has ended (exit code ' + code + ').';
      document.getElementById('ended').hidden = false;
    },
  };
  document.getElementById('restart').addEventListener('click', () => window.location.reload());

  // Leaving the page with changes no file holds asks first, as closing the window does.
  window.addEventListener('beforeunload', (event) => {
    if (!status.ended && Module._corrix_unsaved && Module._corrix_unsaved() !== 0) {
      event.preventDefault();
      event.returnValue = '';
    }
  });

  // --- Messages (standard output and error: bad options, --help) --------------------------

  function message(text) {
    document.getElementById('messages-section').hidden = false;
    document.getElementById('messages').textContent += text + '\n';
  }

  // --- The program's folder, kept in IndexedDB --------------------------------------------

  let storedSignature = '';
  let storing = false;
  let storeAgain = false;

  // Names, sizes and times of the folder's files: a save, a print or a delete changes it.
  function folderSignature() {
    const FS = Module.FS;
    const parts = [];
    for (const name of FS.readdir(FOLDER)) {
      if (name === '.' || name === '..') {
        continue;
      }
      const info = FS.stat(FOLDER + '/' + name);
      parts.push(name + ':' + info.size + ':' + info.mtime.getTime());
    }
    return parts.sort().join('/');
  }

  // Writes the folder through to IndexedDB when it has changed since it was last written.
  function storeFolder() {
    if (!Module.FS) {
      return;
    }
    const signature = folderSignature();
    if (signature === storedSignature) {
      return;
    }
    if (storing) {
      storeAgain = true;
      return;
    }
    storing = true;
    storedSignature = signature;
    Module.FS.syncfs(false, (error) => {
      storing = false;
      if (error) {
        message('The files could not be stored in this browser: ' + error);
        storedSignature = '';
      }
      if (storeAgain) {
        storeAgain = false;
        storeFolder();
      }
    });
  }

  function mountFolder() {
    const FS = Module.FS;
    FS.mkdir(FOLDER);
    FS.mount(FS.filesystems.IDBFS, {}, FOLDER);
    FS.chdir(FOLDER);
    Module.addRunDependency('corrix-folder');
    FS.syncfs(true, (error) => {
      if (error) {
        message('The files kept in this browser could not be read: ' + error);
      }
      storedSignature = folderSignature();
      listFiles();
      Module.removeRunDependency('corrix-folder');
    });
  }

  // --- The file panel ---------------------------------------------------------------------

  // Calls use(pointer) with text as a C string in the program's memory. (Not ccall: while the
  // program waits, ccall would take every call for one that waits too.)
  function withText(text, use) {
    const size = Module.lengthBytesUTF8(text) + 1;
    const pointer = Module._malloc(size);
    try {
      Module.stringToUTF8(text, pointer, size);
      return use(pointer);
    } finally {
      Module._free(pointer);
    }
  }

  function download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type: type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function readFile(name) {
    try {
      return Module.FS.readFile(FOLDER + '/' + name);
    } catch (error) {
      return null;
    }
  }

  let listedSignature = null;

  function listFiles() {
    if (!Module.FS) {
      return;
    }
    const signature = folderSignature();
    if (signature === listedSignature) {
      return;
    }
    listedSignature = signature;
    const body = document.querySelector('#files tbody');
    body.textContent = '';
    const names = Module.FS.readdir(FOLDER).filter((name) => name !== '.' && name !== '..' &&
      Module.FS.isFile(Module.FS.stat(FOLDER + '/' + name).mode)).sort();
    if (names.length === 0) {
      const row = body.insertRow();
      row.insertCell().textContent = 'No files yet: S saves the maze here.';
      return;
    }
    for (const name of names) {
      const row = body.insertRow();
      row.insertCell().textContent = name;
      const size = row.insertCell();
      size.className = 'size';
      size.textContent = Module.FS.stat(FOLDER + '/' + name).size + ' B';
      const actions = row.insertCell();
      const get = document.createElement('button');
      get.type = 'button';
      get.textContent = 'Download';
      get.dataset.file = name;
      get.addEventListener('click', () => {
        const bytes = readFile(name);
        if (bytes !== null) {
          download(bytes, name, 'application/octet-stream');
        }
      });
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = 'Delete';
      remove.dataset.file = name;
      remove.addEventListener('click', () => {
        // The printer port keeps its file open from the first byte it prints to the end of the
        // run: a file deleted under it would take the later prints with it.
        if (!status.ended && isPrinterFile(name)) {
          message(name + ' is the printer file: it is in use until corrix ends.');
          return;
        }
        if (window.confirm('Delete ' + name + ' from this browser?')) {
          try {
            Module.FS.unlink(FOLDER + '/' + name);
          } catch (error) {
            message('Could not delete ' + name + '.');
          }
          storeFolder();
          listFiles();
        }
      });
      actions.append(get, ' ', remove);
    }
  }

  // Whether the folder's file name is the one the printer writes (the same file, whatever
  // way --printer named it).
  function isPrinterFile(name) {
    try {
      const file = Module.FS.stat(FOLDER + '/' + name);
      const printer = Module.FS.stat(printerName.startsWith('/') ? printerName :
        FOLDER + '/' + printerName);
      return file.dev === printer.dev && file.ino === printer.ino;
    } catch (error) {
      return false;
    }
  }

  // A plain name of the folder: no path, no hidden file.
  function folderName(name) {
    const base = name.replace(/^.*[\\/]/, '');
    return base.length > 0 && !base.startsWith('.') ? base : null;
  }

  document.getElementById('upload').addEventListener('change', async (event) => {
    for (const file of event.target.files) {
      const name = folderName(file.name);
      if (name === null || !/\.dat$/i.test(name)) {
        message('Only .dat maze files can be uploaded (not ' + file.name + ').');
        continue;
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      Module.FS.writeFile(FOLDER + '/' + name, bytes);
    }
    event.target.value = '';
    storeFolder();
    listFiles();
    canvas.focus();
  });

  document.getElementById('screenshot').addEventListener('click', () => {
    canvas.toBlob((blob) => download(blob, 'corrix.png', 'image/png'), 'image/png');
  });

  document.getElementById('printer-file').addEventListener('click', () => {
    const bytes = readFile(printerName);
    if (bytes === null) {
      message('Nothing has been printed yet: P prints the plan, and P in the 3-D view its picture.');
      return;
    }
    download(bytes, folderName(printerName) || 'corrix.prn', 'application/octet-stream');
  });

  // The paper the printer file gives, as the printout renderer strikes its dots: 480 dot
  // columns 1/60 inch apart from a quarter inch in, 792 dot rows 1/72 inch apart, on 8.5 x 11
  // inch sheets; drawn at 2 canvas pixels a point.
  const PAPER = { columns: 480, rows: 792, rowBytes: 60, widthPt: 612, heightPt: 792, leftPt: 18 };
  document.getElementById('paper').addEventListener('click', () => {
    const holder = document.getElementById('paper-pages');
    holder.textContent = '';
    const pages = withText(printerName, (name) => Module._corrix_paper_render(name));
    if (pages < 0) {
      message('Nothing has been printed yet: P prints the plan, and P in the 3-D view its picture.');
      return;
    }
    const scale = 2;
    for (let page = 0; page < pages; page++) {
      const sheet = document.createElement('canvas');
      sheet.width = PAPER.widthPt * scale;
      sheet.height = PAPER.heightPt * scale;
      const paper = sheet.getContext('2d');
      paper.fillStyle = '#fff';
      paper.fillRect(0, 0, sheet.width, sheet.height);
      paper.fillStyle = '#000';
      const dots = Module._corrix_paper_page(page);
      for (let row = 0; row < PAPER.rows; row++) {
        const y = (row + 0.5) * scale;
        for (let column = 0; column < PAPER.columns; column++) {
          const byte = Module.HEAPU8[dots + row * PAPER.rowBytes + (column >> 3)];
          if ((byte & (0x80 >> (column & 7))) !== 0) {
            const x = (PAPER.leftPt + (column + 0.5) * 72 / 60) * scale;
            paper.beginPath();
            paper.arc(x, y, 0.5 * scale, 0, 2 * Math.PI);
            paper.fill();
          }
        }
      }
      sheet.title = 'page ' + (page + 1);
      holder.appendChild(sheet);
    }
  });

  // --- Map exports -----------------------------------------------------------------------

  // The map library's picture of the maze on the screen (corrix_map_draw in
  // src/page/main_web.cpp): primitives in cell units, read from the program's memory at the places the program
  // checks when it is built.
  const PIXELS_PER_CELL = 100; // as corrix-map draws its pictures by default
  const SHAPE_RECT = 0;
  const SHAPE_FRAME = 2;
  const CAPS = ['butt', 'square', 'round'];

  function mapDrawing(style) {
    const at = Module._corrix_map_draw(style, 1);
    const heap = new DataView(Module.HEAPU8.buffer);
    const drawing = {
      width: heap.getFloat64(at, true),
      height: heap.getFloat64(at + 8, true),
      crisp: heap.getInt16(at + 16, true) !== 0,
      items: [],
    };
    const count = heap.getInt32(at + 20, true);
    for (let i = 0; i < count; i++) {
      const p = at + 24 + i * 48;
      drawing.items.push({
        shape: heap.getUint8(p),
        cap: heap.getUint8(p + 1),
        colour: '#' + heap.getUint32(p + 4, true).toString(16).padStart(6, '0'),
        x1: heap.getFloat64(p + 8, true),
        y1: heap.getFloat64(p + 16, true),
        x2: heap.getFloat64(p + 24, true),
        y2: heap.getFloat64(p + 32, true),
        width: heap.getFloat64(p + 40, true),
      });
    }
    return drawing;
  }

  function number(value) {
    return String(Math.round(value * 1000) / 1000);
  }

  function svgText(drawing, scale) {
    const width = number(drawing.width * scale);
    const height = number(drawing.height * scale);
    const lines = ['<?xml version="1.0" encoding="UTF-8"?>',
      '<svg xmlns="http://www.w3.org/2000/svg" width="' + width + 'px" height="' + height +
      'px" viewBox="0 0 ' + width + ' ' + height + '"' +
      (drawing.crisp ? ' shape-rendering="crispEdges"' : '') + '>'];
    for (const p of drawing.items) {
      const x = number(Math.min(p.x1, p.x2) * scale);
      const y = number(Math.min(p.y1, p.y2) * scale);
      const w = number(Math.abs(p.x2 - p.x1) * scale);
      const h = number(Math.abs(p.y2 - p.y1) * scale);
      if (p.shape === SHAPE_RECT) {
        lines.push('<rect x="' + x + '" y="' + y + '" width="' + w + '" height="' + h +
          '" fill="' + p.colour + '"/>');
      } else if (p.shape === SHAPE_FRAME) {
        lines.push('<rect x="' + x + '" y="' + y + '" width="' + w + '" height="' + h +
          '" fill="none" stroke="' + p.colour + '" stroke-width="' + number(p.width * scale) +
          '" stroke-linejoin="miter"/>');
      } else {
        lines.push('<line x1="' + number(p.x1 * scale) + '" y1="' + number(p.y1 * scale) +
          '" x2="' + number(p.x2 * scale) + '" y2="' + number(p.y2 * scale) + '" stroke="' +
          p.colour + '" stroke-width="' + number(p.width * scale) + '" stroke-linecap="' +
          (CAPS[p.cap] || 'butt') + '"/>');
      }
    }
    lines.push('</svg>', '');
    return lines.join('\n');
  }

  function paintMap(drawing, scale) {
    const sheet = document.createElement('canvas');
    sheet.width = Math.round(drawing.width * scale);
    sheet.height = Math.round(drawing.height * scale);
    const paint = sheet.getContext('2d', { alpha: false });
    paint.lineJoin = 'miter';
    for (const p of drawing.items) {
      paint.fillStyle = p.colour;
      paint.strokeStyle = p.colour;
      const x = Math.min(p.x1, p.x2) * scale;
      const y = Math.min(p.y1, p.y2) * scale;
      const w = Math.abs(p.x2 - p.x1) * scale;
      const h = Math.abs(p.y2 - p.y1) * scale;
      if (p.shape === SHAPE_RECT) {
        paint.fillRect(x, y, w, h);
      } else if (p.shape === SHAPE_FRAME) {
        paint.lineWidth = p.width * scale;
        paint.strokeRect(x, y, w, h);
      } else {
        paint.lineWidth = p.width * scale;
        paint.lineCap = CAPS[p.cap] || 'butt';
        paint.beginPath();
        paint.moveTo(p.x1 * scale, p.y1 * scale);
        paint.lineTo(p.x2 * scale, p.y2 * scale);
        paint.stroke();
      }
    }
    return sheet;
  }

  function mapStyle() {
    return Number(document.getElementById('map-style').value);
  }

  // A text the program made, copied out before the next call can replace it.
  function programText(pointer) {
    return Module.UTF8ToString(pointer);
  }

  document.getElementById('export-svg').addEventListener('click', () => {
    download(svgText(mapDrawing(mapStyle()), PIXELS_PER_CELL), 'corrix-map.svg',
      'image/svg+xml');
  });

  // PDF: the browser prints the SVG, one map to a sheet, fitted to the paper.
  document.getElementById('export-pdf').addEventListener('click', () => {
    const svg = svgText(mapDrawing(mapStyle()), PIXELS_PER_CELL);
    const sheet = window.open('', '_blank');
    if (!sheet) {
      message('The browser kept the print window from opening.');
      return;
    }
    sheet.document.write('<!doctype html><title>corrix map</title><style>' +
      '@page { margin: 10mm; } html, body { margin: 0; } ' +
      'svg { width: 100%; height: auto; max-height: 100vh; display: block; }</style>' +
      svg.replace(/^<\?xml[^>]*>\s*/, ''));
    sheet.document.close();
    sheet.focus();
    sheet.print();
  });

  document.getElementById('export-vtt').addEventListener('click', () => {
    // The VTT picture is always the print style, as corrix-map makes it.
    const picture = paintMap(mapDrawing(0), PIXELS_PER_CELL).toDataURL('image/png');
    const image = picture.slice(picture.indexOf(',') + 1);
    const text = withText(image,
      (pointer) => programText(Module._corrix_map_vtt(PIXELS_PER_CELL, pointer)));
    download(text, 'corrix-map.dd2vtt', 'application/json');
  });

  document.getElementById('export-json').addEventListener('click', () => {
    download(programText(Module._corrix_map_json()), 'corrix-map.json', 'application/json');
  });

  // --- The key legend ---------------------------------------------------------------------

  const LEGENDS = {
    carving: [['any key', 'stop carving and show the plan']],
    plan: [['?', 'help'], ['E', 'edit mode'], ['S', 'save the maze'], ['L', 'load a maze'],
      ['3', '3-D view'], ['C', 'move the maze to the middle'], ['P', 'print the plan'],
      ['X', 'grow by 20 cells'], ['R', 'restart'], ['Ctrl+Z', 'undo'], ['Ctrl+Y', 'redo'],
      ['Esc', 'leave (asks first)']],
    edit: [['arrows, Home, End, PgUp, PgDn', 'move the cursor cell'],
      ['mouse', 'the cursor cell follows it; hold a button for the offset'],
      ['N E S W', 'pick a side, then'],
      ['W D A C O U', 'wall, door, arch, open, open, unset (Esc cancels)'],
      ['Ctrl+Z', 'undo'], ['Ctrl+Y', 'redo'], ['Esc', 'leave edit mode']],
    angle: [['0 … 90, Enter', 'the tilt of the 3-D view']],
    view3d: [['P', 'print the picture'], ['any other key', 'back to the plan']],
    name: [['a name, Enter', 'the file (Backspace corrects)']],
    exit: [['Y', 'leave (nothing is saved)'], ['any other key', 'stay']],
    help: [['any key', 'back to the plan']],
    ended: [['Start again', 'run corrix once more; your files stay']],
  };

  function screenKind() {
    return status.ended ? 'ended' : Module.UTF8ToString(Module._corrix_screen_kind());
  }

  let shownKind = null;
  function showLegend() {
    if (!Module._corrix_screen_kind) {
      return;
    }
    const kind = screenKind();
    if (kind === shownKind) {
      return;
    }
    shownKind = kind;
    const list = document.getElementById('legend');
    list.textContent = '';
    for (const [keys, meaning] of LEGENDS[kind]) {
      const term = document.createElement('dt');
      term.textContent = keys;
      const description = document.createElement('dd');
      description.textContent = meaning;
      list.append(term, description);
    }
  }

  return {
    arguments: args,
    canvas: canvas,
    print: message,
    printErr: message,
    preRun: [mountFolder],
    corrixPage: page,
  };
})();
