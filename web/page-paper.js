// The printer file and the paper it prints on: the printout renderer's dots (the program's own
// code, src/printer) drawn as the printer strikes them, on sheets of the program's size.
'use strict';

const pagePaper = (function () {
  const NOTHING_PRINTED =
    'Nothing has been printed yet: P prints the plan, and P in the 3-D view its picture.';
  const PIXELS_PER_POINT = 2;

  document.getElementById('printer-file').addEventListener('click', () => {
    const name = pageProgram.printerName;
    const bytes = pageFiles.readFile(name);
    if (bytes === null) {
      pagePanel.message(NOTHING_PRINTED);
      return;
    }
    pageFiles.download(bytes, pageFiles.folderName(name) || 'corrix.prn',
      'application/octet-stream');
  });

  // One sheet: each struck dot a disc one point across, centred in its dot column and row.
  function drawSheet(dots, paper, title) {
    const scale = PIXELS_PER_POINT;
    const sheet = document.createElement('canvas');
    sheet.width = paper.widthPoints * scale;
    sheet.height = paper.heightPoints * scale;
    const ink = sheet.getContext('2d');
    ink.fillStyle = '#fff';
    ink.fillRect(0, 0, sheet.width, sheet.height);
    ink.fillStyle = '#000';
    for (let row = 0; row < paper.rows; row++) {
      const y = (row + 0.5) * paper.rowPoints * scale;
      const line = dots + row * paper.rowBytes;
      for (let column = 0; column < paper.columns; column++) {
        if ((Module.HEAPU8[line + (column >> 3)] & (0x80 >> (column & 7))) !== 0) {
          const x = (paper.leftPoints + (column + 0.5) * paper.columnPoints) * scale;
          ink.beginPath();
          ink.arc(x, y, 0.5 * scale, 0, 2 * Math.PI);
          ink.fill();
        }
      }
    }
    sheet.title = title;
    return sheet;
  }

  document.getElementById('paper').addEventListener('click', () => {
    const holder = document.getElementById('paper-pages');
    holder.textContent = '';
    const pages = pageProgram.withText(pageProgram.printerName,
      (name) => Module._corrix_paper_render(name));
    if (pages < 0) {
      pagePanel.message(NOTHING_PRINTED);
      return;
    }
    const paper = pageProgram.facts().paper;
    for (let page = 0; page < pages; page++) {
      holder.appendChild(drawSheet(Module._corrix_paper_page(page), paper, 'page ' + (page + 1)));
    }
  });

  return {};
})();
