// The page's calls into the program (src/page/main_web.cpp): the command line it runs with,
// texts in and out of its memory, and the facts the page draws by (the key legends, the paper,
// the map drawing's layout), which the program keeps and the page asks for once.
'use strict';

const pageProgram = (function () {
  const FOLDER = '/corrix';

  // The command line comes from the address: index.html?args=-n1500%20--seed=7
  const params = new URLSearchParams(window.location.search);
  const args = (params.get('args') || '').split(/\s+/).filter((word) => word.length > 0);
  let printerName = 'corrix.prn';
  for (const word of args) {
    if (word.startsWith('--printer=')) {
      printerName = word.slice('--printer='.length);
    }
  }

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

  // A text the program made, copied out before the next call can replace it.
  function text(pointer) {
    return Module.UTF8ToString(pointer);
  }

  let facts = null;
  function getFacts() {
    if (facts === null) {
      facts = JSON.parse(text(Module._corrix_page_facts()));
    }
    return facts;
  }

  return {
    FOLDER: FOLDER,
    args: args,
    printerName: printerName,
    withText: withText,
    text: text,
    ready: () => typeof Module === 'object' && typeof Module._corrix_page_facts === 'function',
    facts: getFacts,
    screenKind: () => text(Module._corrix_screen_kind()),
    unsaved: () => typeof Module === 'object' && typeof Module._corrix_unsaved === 'function' &&
      Module._corrix_unsaved() !== 0,
    // What the maze's downloads are called before their extension: after its file's name,
    // "untitled" before a save or load.
    downloadBase: () => text(Module._corrix_download_base()),
  };
})();
