// The key legend beside the screen: the keys of the screen the program shows, as the program
// lists them for each of its screens.
'use strict';

const pageLegend = (function () {
  let shownKind = null;

  function show() {
    if (!pageProgram.ready()) {
      return;
    }
    const kind = pageScreen.status.ended ? 'ended' : pageProgram.screenKind();
    if (kind === shownKind) {
      return;
    }
    shownKind = kind;
    const list = document.getElementById('legend');
    list.textContent = '';
    for (const [keys, meaning] of pageProgram.facts().legends[kind] || []) {
      const term = document.createElement('dt');
      term.textContent = keys;
      const description = document.createElement('dd');
      description.textContent = meaning;
      list.append(term, description);
    }
  }

  return { show: show };
})();
