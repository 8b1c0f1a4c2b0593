// The page around corrix-walk: the corrix page's screen, waits, command line and folder, with
// the walk's own key legend (from the program) and its ending. walk.html?maze=page walks the
// maze that the corrix page's "Walk this maze" left in the browser's storage.
'use strict';

var Module = (function () {
  const PAGE_FOLDER = '/page';
  let pageMaze = null; // [path, text] of the corrix page's maze
  if (new URLSearchParams(window.location.search).get('maze') === 'page') {
    const text = localStorage.getItem(pageWalk.MAZE_KEY);
    const name = (localStorage.getItem(pageWalk.NAME_KEY) || 'maze.dat').replace(/[/\\]/g, '_');
    if (text !== null) {
      pageMaze = [PAGE_FOLDER + '/' + name, text];
    }
  }
  function writePageMaze() {
    if (pageMaze !== null) {
      Module.FS.mkdirTree(PAGE_FOLDER);
      Module.FS.writeFile(pageMaze[0], pageMaze[1]);
    }
  }

  function showLegend() {
    const list = document.getElementById('legend');
    if (list.childElementCount > 0 || typeof Module._corrix_walk_legend !== 'function') {
      return;
    }
    for (const [keys, meaning] of JSON.parse(Module.UTF8ToString(Module._corrix_walk_legend()))) {
      const term = document.createElement('dt');
      term.textContent = keys;
      const description = document.createElement('dd');
      description.textContent = meaning;
      list.append(term, description);
    }
  }
  pageWaits.onWait(showLegend);

  function message(text) {
    document.getElementById('messages-section').hidden = false;
    document.getElementById('messages').textContent += text + '\n';
  }

  const page = {
    present: pageScreen.present,
    wait: pageWaits.wait,
    eventQueued: pageWaits.eventQueued,
    yieldTurn: pageWaits.yieldTurn,
    bell: pageScreen.bell,
    toggleFullscreen: pageScreen.toggleFullscreen,
    opened() {
      performance.mark('corrix-opened');
      showLegend();
    },
    closed() {},
    panelFocused: () => false,
    ended(code) {
      pageScreen.showEnded(code);
      const text = document.getElementById('ended-text');
      text.textContent = text.textContent.replace('corrix', 'corrix-walk');
    },
  };

  return {
    arguments: pageMaze !== null ? [pageMaze[0]].concat(pageProgram.args) : pageProgram.args,
    canvas: pageScreen.canvas,
    print: message,
    printErr: message,
    preRun: [pageFolder.mount, writePageMaze],
    corrixPage: page,
  };
})();
