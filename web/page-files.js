// The file panel: the folder's files to download or delete, the stored entries that cannot be
// read (named, to be deleted), the upload of maze files, and the downloads the page offers,
// named after the maze's file.
'use strict';

const pageFiles = (function () {
  const FOLDER = pageProgram.FOLDER;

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

  // A download of the maze on the screen: maze.svg for a maze saved as or loaded from
  // maze.dat, untitled.svg before either.
  function downloadMaze(bytes, extension, type) {
    download(bytes, pageProgram.downloadBase() + extension, type);
  }

  function readFile(name) {
    try {
      return Module.FS.readFile(FOLDER + '/' + name);
    } catch (error) {
      return null;
    }
  }

  // Whether the folder's file name is the one the printer writes (the same file, whatever
  // way --printer named it).
  function isPrinterFile(name) {
    const printerName = pageProgram.printerName;
    try {
      const file = Module.FS.stat(FOLDER + '/' + name);
      const printer = Module.FS.stat(printerName.startsWith('/') ? printerName :
        FOLDER + '/' + printerName);
      return file.dev === printer.dev && file.ino === printer.ino;
    } catch (error) {
      return false;
    }
  }

  function button(text, name, action) {
    const control = document.createElement('button');
    control.type = 'button';
    control.textContent = text;
    control.dataset.file = name;
    control.addEventListener('click', action);
    return control;
  }

  function deleteFile(name) {
    // The printer port keeps its file open from the first byte it prints to the end of the
    // run: a file deleted under it would take the later prints with it.
    if (!pageScreen.status.ended && isPrinterFile(name)) {
      pagePanel.message(name + ' is the printer file: it is in use until corrix ends.');
      return;
    }
    if (window.confirm('Delete ' + name + ' from this browser?')) {
      try {
        Module.FS.unlink(FOLDER + '/' + name);
      } catch (error) {
        pagePanel.message('Could not delete ' + name + '.');
      }
      pageFolder.store();
      list();
    }
  }

  function deleteEntry(path) {
    if (window.confirm('Delete the stored entry ' + path + ' from this browser?')) {
      pageFolder.forget(path).catch(() => pagePanel.message('Could not delete ' + path + '.'));
    }
  }

  let listedSignature = null;

  function list() {
    if (!Module.FS) {
      return;
    }
    const signature = pageFolder.signature();
    if (signature === listedSignature) {
      return;
    }
    listedSignature = signature;
    const body = document.querySelector('#files tbody');
    body.textContent = '';
    const names = pageFolder.names();
    const broken = pageFolder.unreadable();
    if (names.length === 0 && broken.length === 0) {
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
      const get = button('Download', name, () => {
        const bytes = readFile(name);
        if (bytes !== null) {
          download(bytes, name, 'application/octet-stream');
        }
      });
      row.insertCell().append(get, ' ', button('Delete', name, () => deleteFile(name)));
    }
    for (const entry of broken) {
      const row = body.insertRow();
      row.className = 'unreadable';
      row.insertCell().textContent = entry.path;
      const note = row.insertCell();
      note.className = 'size';
      note.textContent = 'cannot be read (' + entry.why + ')';
      const remove = button('Delete', entry.path, () => deleteEntry(entry.path));
      remove.dataset.entry = entry.path;
      row.insertCell().append(remove);
    }
  }
  pageFolder.onChange(list);

  // A plain name of the folder: no path, no hidden file.
  function folderName(name) {
    const base = name.replace(/^.*[\\/]/, '');
    return base.length > 0 && !base.startsWith('.') ? base : null;
  }

  document.getElementById('upload').addEventListener('change', async (event) => {
    for (const file of event.target.files) {
      const name = folderName(file.name);
      if (name === null || !/\.dat$/i.test(name)) {
        pagePanel.message('Only .dat maze files can be uploaded (not ' + file.name + ').');
        continue;
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      Module.FS.writeFile(FOLDER + '/' + name, bytes);
    }
    event.target.value = '';
    pageFolder.store();
    list();
    pageScreen.canvas.focus();
  });

  document.getElementById('screenshot').addEventListener('click', () => {
    pageScreen.canvas.toBlob((blob) => downloadMaze(blob, '.png', 'image/png'), 'image/png');
  });

  return {
    download: download,
    downloadMaze: downloadMaze,
    readFile: readFile,
    folderName: folderName,
    list: list,
  };
})();
