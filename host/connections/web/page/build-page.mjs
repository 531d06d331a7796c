// Builds the caller's page of `tvxhost serve --web` into one file: the template with the terminal
// widget's script and style, the font (base64) and the page's own script put in, so the page
// fetches nothing when it runs.
//   node build-page.mjs TEMPLATE PAGE_SCRIPT XTERM_FOLDER FONT OUTPUT
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [template, pageScript, xtermFolder, font, output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node build-page.mjs TEMPLATE PAGE_SCRIPT XTERM_FOLDER FONT OUTPUT');
  process.exit(2);
}
const parts = {
  XTERM_CSS: readFileSync(join(xtermFolder, 'css', 'xterm.css'), 'utf8'),
  XTERM_JS: readFileSync(join(xtermFolder, 'lib', 'xterm.js'), 'utf8'),
  PAGE_JS: readFileSync(pageScript, 'utf8'),
  FONT: readFileSync(font).toString('base64'),
};
for (const [name, text] of Object.entries(parts))
  if (/<\/script/i.test(text)) {
    console.error(`${name} holds a closing script tag and cannot be put into the page`);
    process.exit(1);
  }
let page = readFileSync(template, 'utf8');
for (const [name, text] of Object.entries(parts)) {
  const mark = `/*TVX:${name}*/`;
  if (!page.includes(mark)) {
    console.error(`the template has no ${mark}`);
    process.exit(1);
  }
  page = page.split(mark).join(text);
}
writeFileSync(output, page);
