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
  // The buttons of the panel give the keyboard back to the program once clicked.
  document.addEventListener('click', (event) => {
    if (event.target instanceof HTMLButtonElement) {
      event.target.blur();
    }
  });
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
    const pages = Module.ccall('corrix_paper_render', 'number', ['string'], [printerName]);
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

  // --- The key legend ---------------------------------------------------------------------

  const LEGENDS = {
    carving: [['any key', 'stop carving and show the plan']],
    plan: [['?', 'help'], ['E', 'edit mode'], ['S', 'save the maze'], ['L', 'load a maze'],
      ['3', '3-D view'], ['C', 'move the maze to the middle'], ['P', 'print the plan'],
      ['X', 'grow by 20 cells'], ['R', 'restart'], ['Esc', 'leave (asks first)']],
    edit: [['arrows, Home, End, PgUp, PgDn', 'move the cursor cell'],
      ['mouse', 'the cursor cell follows it; hold a button for the offset'],
      ['N E S W', 'pick a side, then'],
      ['W D A C O U', 'wall, door, arch, open, open, unset (Esc cancels)'],
      ['Esc', 'leave edit mode']],
    angle: [['0 … 90, Enter', 'the tilt of the 3-D view']],
    view3d: [['P', 'print the picture'], ['any other key', 'back to the plan']],
    name: [['a name, Enter', 'the file (Backspace corrects)']],
    exit: [['Y', 'leave (nothing is saved)'], ['any other key', 'stay']],
    help: [['any key', 'back to the plan']],
    ended: [['Start again', 'run corrix once more; your files stay']],
  };

  function screenKind() {
    if (status.ended) {
      return 'ended';
    }
    const text = Module.UTF8ToString(Module._corrix_screen_text());
    const first = text.split('\n', 1)[0];
    if (/^Edit Mode:/.test(first)) return 'edit';
    if (/^Angle\?:/.test(first)) return 'angle';
    if (/^Commands: P\s*$/.test(first)) return 'view3d';
    if (/^Commands: \?/.test(first)) return 'plan';
    if (/^Filename to/.test(first)) return 'name';
    if (/^OK to EXIT\?/.test(first)) return 'exit';
    if (/Commands Help Screen/.test(text)) return 'help';
    return status.waiting ? 'plan' : 'carving';
  }

  let shownKind = null;
  function showLegend() {
    if (!Module._corrix_screen_text) {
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
