// "Walk this maze" on the corrix page: the maze on the screen, as the program writes a maze
// file, handed to corrix-walk's page (walk.html) in a new tab through the browser's storage.
'use strict';

const pageWalk = (function () {
  const MAZE_KEY = 'corrix-walk-maze';
  const NAME_KEY = 'corrix-walk-name';

  function walk() {
    localStorage.setItem(MAZE_KEY, pageProgram.text(Module._corrix_maze_text()));
    localStorage.setItem(NAME_KEY, pageProgram.downloadBase() + '.dat');
    window.open('walk.html?maze=page', '_blank');
  }

  const button = document.getElementById('walk');
  if (button !== null) {
    button.addEventListener('click', () => {
      if (pageProgram.ready() && !pageScreen.status.ended) {
        walk();
      }
    });
  }

  return { MAZE_KEY: MAZE_KEY, NAME_KEY: NAME_KEY, walk: walk };
})();
