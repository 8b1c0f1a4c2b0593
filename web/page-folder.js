// The program's folder, kept by the browser in IndexedDB: read in before the program starts
// and written through after every change. Each stored entry is read on its own, so that one
// that cannot be read (in a folder that does not exist, a name with "..", a key or a time of
// the wrong kind, no file's contents) is named instead of keeping the others out, and it stays
// stored until it is deleted. A store that fails (the browser's storage full) is said once and
// tried again at the next change; the program goes on with its files in memory. A file that
// the page in another tab has stored since this one read the folder stays stored.
'use strict';

const pageFolder = (function () {
  const FOLDER = pageProgram.FOLDER;
  let unreadable = []; // [{path, key, why}]: stored entries that could not be read in
  // The stored files this page knows of: read in at its start, or stored by it since. A stored
  // file it does not know of was saved by the page in another tab, and stays stored.
  let known = new Set();
  let lastFailure = ''; // what the last store that failed said, until one succeeds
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

  // Every stored entry, whatever its key and shape: [{key, value}] in the store's order.
  function readStored(db) {
    return new Promise((resolve, reject) => {
      const entries = [];
      const transaction = db.transaction([idbfs().DB_STORE_NAME], 'readonly');
      const request = transaction.objectStore(idbfs().DB_STORE_NAME).openCursor();
      request.onsuccess = () => {
        const cursor = request.result;
        if (cursor) {
          entries.push({ key: cursor.primaryKey, value: cursor.value });
          cursor.continue();
        }
      };
      transaction.oncomplete = () => resolve(entries);
      transaction.onabort = () => reject(transaction.error);
    });
  }

  // Why a stored value is no file the folder can take, or null.
  function wrongShape(entry) {
    if (!entry || typeof entry !== 'object' || !Module.FS.isFile(entry.mode) ||
        !ArrayBuffer.isView(entry.contents)) {
      return 'not a stored file';
    }
    if (!(entry.timestamp instanceof Date) || isNaN(entry.timestamp.getTime())) {
      return 'its time is not a date';
    }
    return null;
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

  // Every stored entry of the folder's database.
  function storedEntries() {
    return promised((done) => idbfs().getDB(FOLDER, done)).then(readStored);
  }

  // The stored entries asked for before the folder is mounted: from the moment the program's
  // script has run (its file system is there) while its code is still on the way, so that its
  // start finds them read instead of waiting for the database then.
  let early = null;
  function readSoon() {
    if (early === null) {
      early = storedEntries();
      early.catch(() => {}); // said by the mount, which waits for it
    }
  }

  // The folder's files from the stored entries (those asked for early, once, or read now).
  async function readIn() {
    const asked = early;
    early = false;
    const entries = await (asked || storedEntries());
    entries.sort((a, b) => String(a.key) < String(b.key) ? -1 : String(a.key) > String(b.key) ? 1 : 0);
    unreadable = [];
    known = new Set();
    for (const { key, value } of entries) {
      const path = String(key);
      const shape = typeof key === 'string' && plainName(key) !== null ? wrongShape(value) :
        'not a file of this folder';
      if (shape !== null) {
        unreadable.push({ path: path, key: key, why: shape });
        continue;
      }
      try {
        await promised((done) => idbfs().storeLocalEntry(path, value, done));
        known.add(path);
      } catch (error) {
        unreadable.push({ path: path, key: key, why: why(error) });
      }
    }
  }

  // The folder's file system: the browser's IndexedDB one, whose writing through (after every
  // change the page sees, and at the program's own fsync) leaves those entries stored.
  function folderType() {
    return Object.assign({}, idbfs(), {
      syncfs: (mount, populate, done) => {
        (populate ? readIn() : writeOut()).then(() => {
          if (!populate) {
            lastFailure = '';
          }
          done(null);
        }, (error) => {
          if (!populate) {
            storeFailed(error);
          }
          done(error);
        });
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

  // IndexedDB's reconcile of the folder, ended by an abort too (a store past the quota
  // aborts its transaction without an error on any request, and reconcile would wait for ever).
  // Reconcile opens its one transaction before it returns, so the database's own transaction
  // call is back at once: another store, or a delete, never takes this one's abort.
  function reconcile(local, remote) {
    const db = remote.db;
    return new Promise((resolve, reject) => {
      const open = db.transaction;
      db.transaction = function (...args) {
        const transaction = open.apply(db, args);
        transaction.addEventListener('abort', () => reject(transaction.error ||
          new Error('the browser gave up storing the files')));
        return transaction;
      };
      try {
        idbfs().reconcile(local, remote, (error) => error ? reject(error) : resolve());
      } catch (error) {
        reject(error);
      } finally {
        delete db.transaction;
      }
    });
  }

  // The folder written out: the entries that cannot be read are left as they are stored, and
  // a file saved over one of them replaces it whatever its stored time. A stored file is taken
  // out only when this page knew it and has deleted it, never one another tab has stored since.
  async function writeOut() {
    const local = await promised((done) => idbfs().getLocalSet(mountOf(), done));
    const remote = await promised((done) => idbfs().getRemoteSet(mountOf(), done));
    unreadable = unreadable.filter((entry) => !(entry.path in local.entries));
    for (const entry of unreadable) {
      delete remote.entries[entry.path];
    }
    for (const path of Object.keys(remote.entries)) {
      if (!(path in local.entries) && !known.has(path)) {
        delete remote.entries[path];
      }
    }
    for (const entry of Object.values(remote.entries)) {
      if (!(entry.timestamp instanceof Date)) {
        entry.timestamp = new Date(0);
      }
    }
    await reconcile(local, remote);
    known = new Set(Object.keys(local.entries));
  }

  // What a failed store says: the browser's storage full, or why.
  function failure(error) {
    if (error && (error.name === 'QuotaExceededError' ||
        /quota/i.test(String(error.message || '')))) {
      return 'The files could not be stored in this browser: the browser\'s storage is full. ' +
        'They stay here until the page is left; delete some or download them.';
    }
    return 'The files could not be stored in this browser: ' + why(error);
  }

  // Says that a store failed, once until one succeeds again.
  function storeFailed(error) {
    const text = failure(error);
    if (text !== lastFailure) {
      tell(text);
      lastFailure = text;
    }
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
    written = writeOut().then(() => {
      lastFailure = '';
    }, (error) => {
      storeFailed(error);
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
    const entry = unreadable.find((e) => e.path === path);
    await new Promise((resolve, reject) => {
      const transaction = remote.db.transaction([idbfs().DB_STORE_NAME], 'readwrite');
      transaction.objectStore(idbfs().DB_STORE_NAME).delete(entry ? entry.key : path);
      transaction.oncomplete = resolve;
      transaction.onabort = () => reject(transaction.error);
    });
    unreadable = unreadable.filter((entry) => entry.path !== path);
    changed();
  }

  return {
    readSoon: readSoon,
    mount: mount,
    names: names,
    signature: signature,
    store: store,
    forget: forget,
    unreadable: () => unreadable.slice(),
    onChange: (listener) => { changed = listener; },
  };
})();
