// The start both pages share: the program's calls into the page (the screen, the waits, the
// bell, full screen, its end, the maze of the address), its command line, the
// folder, the status row mirrored for a screen reader, and the offline copy of the page's
// files. Each page adds its own (the legend, the question box, what happens at the end).
'use strict';

// name: the program ("corrix"); own: {message, opened, ended, ask, onWait, preRun}. Returns
// the Module object for the program's script.
function pageStart(name, own) {
  pageWaits.onWait(own.onWait || (() => {}));
  pageOffline.keep();
  // The program's script has run when its element has loaded: the folder's stored files are
  // asked for then, while the program's code is still on the way.
  const programLoaded = (event) => {
    const script = event.target;
    if (script instanceof HTMLScriptElement && script.src !== '' &&
        new URL(script.src).pathname.endsWith('/' + name + '.js')) {
      document.removeEventListener('load', programLoaded, true);
      pageFolder.readSoon();
    }
  };
  document.addEventListener('load', programLoaded, true);

  const page = {
    present: pageScreen.present,
    wait: pageWaits.wait,
    eventQueued: pageWaits.eventQueued,
    yieldTurn: pageWaits.yieldTurn,
    bell: pageScreen.bell,
    toggleFullscreen: pageScreen.toggleFullscreen,
    opened() {
      performance.mark('corrix-opened');
      if (own.opened) {
        own.opened();
      }
    },
    closed() {},
    panelFocused: pagePanel.focused,
    ask: own.ask,
    ended(code) {
      pageScreen.showEnded(name, code);
      if (own.ended) {
        own.ended(code);
      }
    },
    linkBytes: pageShare.linkBytes,
  };

  return {
    arguments: pageProgram.args.slice(),
    canvas: pageScreen.canvas,
    print: own.message,
    printErr: own.message,
    preRun: [pageFolder.mount, pageShare.readAddress].concat(own.preRun || []),
    corrixPage: page,
  };
}
