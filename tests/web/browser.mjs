// A caller in Debian's chromium (headless, through its DevTools protocol with playwright-core),
// driven by the web test: one command a line on standard input as JSON, one answer a line on
// standard output: {"ok":true,...} or {"ok":false,"error":"..."}.
//   {"do":"open","url":U,"chromium":PATH}     opens the page in a new tab, waits for its call
//   {"do":"type","text":T}                     types keys ("\r" is Enter)
//   {"do":"waitFor","text":T,"ms":N}           waits until the screen shows T; answers the grid
//   {"do":"grid"}                              the screen: 25 lines of 80 characters
//   {"do":"screenshot","path":P}               the terminal as a PNG
//   {"do":"download","text":T,"path":P}        types T, saves the download it starts at P
//   {"do":"upload","path":P}                   picks P with the page's file picker
//   {"do":"status"}                            the page's status line
//   {"do":"close"}                             closes the tab (the caller hangs up)
//   {"do":"quit"}
// Every wait is bounded.
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

let browser = null;
let context = null;
let page = null;

const grid = () => page.evaluate(() => window.tvx.grid());

async function waitFor(text, ms) {
  const end = Date.now() + (ms || 10000);
  for (;;) {
    const lines = await grid();
    if (lines.join('\n').includes(text)) return lines;
    if (Date.now() > end) throw new Error(`no "${text}" on the screen:\n${lines.join('\n')}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const commands = {
  async open(command) {
    browser = await chromium.launch({
      executablePath: command.chromium,
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
      timeout: 30000,
    });
    context = await browser.newContext({ acceptDownloads: true, viewport: { width: 900, height: 560 } });
    page = await context.newPage();
    page.setDefaultTimeout(15000);
    await page.goto(command.url);
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Connected');
    return { title: await page.title() };
  },
  async type(command) {
    await page.keyboard.type(command.text);
    return {};
  },
  async waitFor(command) {
    return { grid: await waitFor(command.text, command.ms) };
  },
  async grid() {
    return { grid: await grid() };
  },
  async screenshot(command) {
    await page.locator('#screen').screenshot({ path: command.path });
    return {};
  },
  async download(command) {
    const [download] = await Promise.all([
      page.waitForEvent('download', { timeout: 30000 }),
      page.keyboard.type(command.text),
    ]);
    await download.saveAs(command.path);
    return { name: download.suggestedFilename() };
  },
  async upload(command) {
    await page.locator('#choose').waitFor({ state: 'visible' });
    const [chooser] = await Promise.all([
      page.waitForEvent('filechooser'),
      page.locator('#choose').click(),
    ]);
    await chooser.setFiles(command.path);
    await page.waitForFunction(() => /uploaded|Not taken|failed/.test(
      document.getElementById('status').textContent));
    return { status: await page.locator('#status').textContent() };
  },
  async status() {
    return { status: await page.locator('#status').textContent() };
  },
  async close() {
    await page.close();
    return {};
  },
  async quit() {
    if (browser) await browser.close();
    browser = null;
    return {};
  },
};

const lines = createInterface({ input: process.stdin });
for await (const line of lines) {
  let answer;
  let command = {};
  try {
    command = JSON.parse(line);
    const run = commands[command.do];
    if (!run) throw new Error(`no command ${command.do}`);
    answer = { ok: true, ...(await run(command)) };
  } catch (error) {
    answer = { ok: false, error: String(error && error.message ? error.message : error) };
  }
  process.stdout.write(JSON.stringify(answer) + '\n');
  if (command.do === 'quit') break;
}
if (browser) await browser.close();
process.exit(0);
