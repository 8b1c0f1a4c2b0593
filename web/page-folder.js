// The program's folder, kept by the browser in IndexedDB: read in before the program starts
// and written through after every change. Each stored entry is read on its own, so that one
// that cannot be read (in a folder that does not exist, a name with "..") is named instead of
// keeping the others out, and it stays stored until it is deleted.
'use strict';

const pageFolder = (function () {
  const FOLDER = pageProgram.FOLDER;
  let unreadable = []; // [{path, why}]: stored entries that could not be read in
  let storedSignature = '';
  let storing = false;
  let storeAgain = false;
  let changed = () => {};

  function idbfs() {
    return Module.FS.filesystems.IDBFS;
  }

  function mountOf() {
    return Module.FS.lookupPath(FOLDER).node.mount;
  }

  // The file name a stored path gives in the folder: a plain name right inside it, or null.
  function plainName(path) {
    if (!path.startsWith(FOLDER + '/')) {
      return null;
    }
    const name = path.slice(FOLDER.length + 1);
    return name.length > 0 && name !== '.' && name !== '..' && !/[/\\\0]/.test(name) ? name :
      null;
  }

  // A note for the person at the page: in the panel's messages where the page has them.
  function tell(text) {
    if (typeof pagePanel === 'object') {
      pagePanel.message(text);
    } else {
      console.error(text);
    }
  }

  function promised(call) {
    return new Promise((resolve, reject) => call((error, value) => {
      if (error) {
        reject(error);
      } else {
        resolve(value);
      }
    }));
  }

  // The stored entries at paths, each read by its own request (null where one failed).
  function readStored(db, paths) {
    return new Promise((resolve, reject) => {
      const entries = {};
      const transaction = db.transaction([idbfs().DB_STORE_NAME], 'readonly');
      const store = transaction.objectStore(idbfs().DB_STORE_NAME);
      for (const path of paths) {
        const request = store.get(path);
        request.onsuccess = () => { entries[path] = request.result; };
        request.onerror = (event) => {
          event.preventDefault();
          entries[path] = null;
        };
      }
      transaction.oncomplete = () => resolve(entries);
      transaction.onabort = () => reject(transaction.error);
    });
  }

  function why(error) {
    if (error && error.errno !== undefined && Module.ERRNO_CODES) {
      for (const [name, code] of Object.entries(Module.ERRNO_CODES)) {
        if (code === error.errno) {
          return name;
        }
      }
    }
    return String((error && error.message) || error || 'unknown');
  }

  async function readIn() {
    const remote = await promised((done) => idbfs().getRemoteSet(mountOf(), done));
    const paths = Object.keys(remote.entries).sort();
    const entries = await readStored(remote.db, paths);
    unreadable = [];
    for (const path of paths) {
      const entry = entries[path];
      if (plainName(path) === null) {
        unreadable.push({ path: path, why: 'not a file of this folder' });
      } else if (!entry || !Module.FS.isFile(entry.mode) || !ArrayBuffer.isView(entry.contents)) {
        unreadable.push({ path: path, why: 'not a stored file' });
      } else {
        try {
          await promised((done) => idbfs().storeLocalEntry(path, entry, done));
        } catch (error) {
          unreadable.push({ path: path, why: why(error) });
        }
      }
    }
  }

  // The folder's file system: the browser's IndexedDB one, whose writing through (after every
  // change the page sees, and at the program's own fsync) leaves those entries stored.
  function folderType() {
    return Object.assign({}, idbfs(), {
      syncfs: (mount, populate, done) => {
        (populate ? readIn() : writeOut()).then(() => done(null), done);
      },
    });
  }

  function mount() {
    const FS = Module.FS;
    FS.mkdir(FOLDER);
    FS.mount(folderType(), {}, FOLDER);
    FS.chdir(FOLDER);
    Module.addRunDependency('corrix-folder');
    readIn().catch((error) => {
      tell('The files kept in this browser could not be read: ' + why(error));
    }).finally(() => {
      storedSignature = signature();
      changed();
      Module.removeRunDependency('corrix-folder');
    });
  }

  // The folder's files, by name.
  function names() {
    const FS = Module.FS;
    return FS.readdir(FOLDER).filter((name) => name !== '.' && name !== '..' &&
      FS.isFile(FS.stat(FOLDER + '/' + name).mode)).sort();
  }

  // Names, sizes and times of the folder's files, and the entries that cannot be read: a
  // save, a print or a delete changes it.
  function signature() {
    const FS = Module.FS;
    const entries = [];
    for (const name of FS.readdir(FOLDER)) {
      if (name === '.' || name === '..') {
        continue;
      }
      const info = FS.stat(FOLDER + '/' + name);
      entries.push(name + ':' + info.size + ':' + info.mtime.getTime());
    }
    return entries.sort().join('/') + '|' + unreadable.map((entry) => entry.path).join('/');
  }

  // The folder written out: the entries that cannot be read are left as they are stored.
  async function writeOut() {
    const local = await promised((done) => idbfs().getLocalSet(mountOf(), done));
    const remote = await promised((done) => idbfs().getRemoteSet(mountOf(), done));
    unreadable = unreadable.filter((entry) => !(entry.path in local.entries));
    for (const entry of unreadable) {
      delete remote.entries[entry.path];
    }
    await promised((done) => idbfs().reconcile(local, remote, done));
  }

  // Writes the folder through to IndexedDB when it has changed since it was last written;
  // the promise is kept once everything up to now is written (or could not be).
  let written = Promise.resolve();
  function store() {
    if (!Module.FS) {
      return written;
    }
    const now = signature();
    if (now === storedSignature) {
      return written;
    }
    if (storing) {
      storeAgain = true;
      return written;
    }
    storing = true;
    storedSignature = now;
    written = writeOut().catch((error) => {
      tell('The files could not be stored in this browser: ' + why(error));
      storedSignature = '';
    }).then(() => {
      storing = false;
      if (storeAgain) {
        storeAgain = false;
        return store();
      }
      return undefined;
    });
    return written;
  }

  // Takes an entry that cannot be read out of the browser's store.
  async function forget(path) {
    const remote = await promised((done) => idbfs().getRemoteSet(mountOf(), done));
    await new Promise((resolve, reject) => {
      const transaction = remote.db.transaction([idbfs().DB_STORE_NAME], 'readwrite');
      transaction.objectStore(idbfs().DB_STORE_NAME).delete(path);
      transaction.oncomplete = resolve;
      transaction.onabort = () => reject(transaction.error);
    });
    unreadable = unreadable.filter((entry) => entry.path !== path);
    changed();
  }

  return {
    mount: mount,
    names: names,
    signature: signature,
    store: store,
    forget: forget,
    unreadable: () => unreadable.slice(),
    onChange: (listener) => { changed = listener; },
  };
})();
