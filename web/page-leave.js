// Leaving the program from the page: the panel's close control and any page the page goes to
// ask the program to end as the window's close button does, so that unsaved changes get the
// same question and, when the maze has a file, "Save and leave". The browser's own leaving
// (closing the tab, reloading, another address) can only be asked about by the browser's box.
'use strict';

const pageLeave = (function () {
  let then = null; // where the page goes once the program has ended

  // Ends the program as its close box does, then calls go (if any) once the folder is stored.
  function request(go) {
    if (pageScreen.status.ended) {
      if (go) {
        go();
      }
      return;
    }
    then = go || null;
    Module._corrix_page_close_request();
  }

  // The program has ended: the page goes on where it was asked to.
  function ended() {
    const go = then;
    then = null;
    if (go) {
      pageFolder.store().then(go, go);
    }
  }

  // Cancel (the last answer) keeps the program and the page as they are.
  pageQuestion.onAnswer((index, count) => {
    if (index === count - 1) {
      then = null;
    }
  });

  document.getElementById('close').addEventListener('click', () => request(null));

  return { request: request, ended: ended };
})();
