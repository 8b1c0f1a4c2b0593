// Makes one built page of the browser build carry its own code and style, and fetch the
// program at once: the page's own scripts (each <script src> without async or defer that
// names a file of web/) are joined, in the order the page lists them, into one script written
// into the page in the place of the first of theirs, and the style sheets of web/ it links
// are written into its head; the program the page loads with async (PROGRAM.js) and its
// PROGRAM.wasm are asked for from the top of the head with preload links. The page, its code
// and its style then come in the page's one answer, and the program is on its way while they
// do, instead of every file waiting for the page's round trip before it is asked for.
//   node web_bundle.js PAGE.html SOURCE_FOLDER
'use strict';
const fs = require('fs');
const path = require('path');

const [page, sources] = process.argv.slice(2);
let html = fs.readFileSync(page, 'utf8');

const own = [];
html = html.replace(/^[ \t]*<script src="([^"]+)"><\/script>\n/gm, (tag, src) => {
  if (!fs.existsSync(path.join(sources, src))) {
    return tag;
  }
  own.push(src);
  return own.length === 1 ? '\0bundle\0' : '';
});
if (own.length === 0) {
  throw new Error(page + ' loads no script of its own');
}
// Each source begins 'use strict' and declares its names at the top level, as one classic
// script after another would: joined, they share that scope in the same order.
const bundle = own.map((src) => '// ' + src + '\n' +
  fs.readFileSync(path.join(sources, src), 'utf8')).join('\n');
// Inside a script or style element the page's parser ends the element at its end tag and
// treats "<!--" and "<script" in a script specially: none of them may stand in the text.
function inline(tag, text, from) {
  if (new RegExp('</' + tag + '|<!--' + (tag === 'script' ? '|<script' : ''), 'i').test(text)) {
    throw new Error(from + ' holds text that would end its <' + tag + '> early');
  }
  return '<' + tag + '>\n' + text + (text.endsWith('\n') ? '' : '\n') + '</' + tag + '>\n';
}
html = html.replace('\0bundle\0', () => inline('script', bundle, own.join(', ')));
html = html.replace(/^[ \t]*<link rel="stylesheet" href="([^"]+)">\n/gm, (tag, href) => {
  const file = path.join(sources, href);
  return fs.existsSync(file) ? inline('style', fs.readFileSync(file, 'utf8'), href) : tag;
});

const preloads = [];
for (const match of html.matchAll(/<script src="([^"]+)\.js" async><\/script>/g)) {
  // An emscripten program's glue fetches its .wasm, of the same name, beside it.
  preloads.push('<link rel="preload" href="' + match[1] + '.js" as="script">\n');
  preloads.push('<link rel="preload" href="' + match[1] +
    '.wasm" as="fetch" type="application/wasm" crossorigin>\n');
}
const top = /<head>\n(<meta charset="[^"]*">\n)?/;
if (!top.test(html)) {
  throw new Error(page + ' has no <head> to ask for its program from');
}
html = html.replace(top, (head) => head + preloads.join(''));

function write(file, text) {
  if (!fs.existsSync(file) || fs.readFileSync(file, 'utf8') !== text) {
    fs.writeFileSync(file + '.new', text);
    fs.renameSync(file + '.new', file);
  }
}
write(page, html);
