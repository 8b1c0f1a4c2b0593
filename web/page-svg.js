// The SVG text of a map drawing (pageMaps.drawing) at scale pixels a cell, as corrix-map's
// painter writes the same primitives.
'use strict';

const pageSvg = (function () {
  function number(value) {
    return String(Math.round(value * 1000) / 1000);
  }

  function text(picture, scale) {
    const map = pageProgram.facts().map;
    const capNames = {};
    for (const [name, code] of Object.entries(map.caps)) {
      capNames[code] = name;
    }
    const width = number(picture.width * scale);
    const height = number(picture.height * scale);
    const lines = ['<?xml version="1.0" encoding="UTF-8"?>',
      '<svg xmlns="http://www.w3.org/2000/svg" width="' + width + 'px" height="' + height +
      'px" viewBox="0 0 ' + width + ' ' + height + '"' +
      (picture.crisp ? ' shape-rendering="crispEdges"' : '') + '>'];
    for (const p of picture.items) {
      const x = number(Math.min(p.x1, p.x2) * scale);
      const y = number(Math.min(p.y1, p.y2) * scale);
      const w = number(Math.abs(p.x2 - p.x1) * scale);
      const h = number(Math.abs(p.y2 - p.y1) * scale);
      if (p.shape === map.shapes.rect) {
        lines.push('<rect x="' + x + '" y="' + y + '" width="' + w + '" height="' + h +
          '" fill="' + p.colour + '"/>');
      } else if (p.shape === map.shapes.frame) {
        lines.push('<rect x="' + x + '" y="' + y + '" width="' + w + '" height="' + h +
          '" fill="none" stroke="' + p.colour + '" stroke-width="' + number(p.width * scale) +
          '" stroke-linejoin="miter"/>');
      } else {
        lines.push('<line x1="' + number(p.x1 * scale) + '" y1="' + number(p.y1 * scale) +
          '" x2="' + number(p.x2 * scale) + '" y2="' + number(p.y2 * scale) + '" stroke="' +
          p.colour + '" stroke-width="' + number(p.width * scale) + '" stroke-linecap="' +
          (capNames[p.cap] || 'butt') + '"/>');
      }
    }
    lines.push('</svg>', '');
    return lines.join('\n');
  }

  return { text: text };
})();
