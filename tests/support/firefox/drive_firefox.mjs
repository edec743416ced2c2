// Drives Debian's firefox-esr, headless, over WebDriver BiDi (puppeteer-core), for the web page's
// tests: tests/support/firefox_page.py starts it and sends one command a line on its standard
// input, {"command": ..., ...}; each gets one line back, {"value": ...} or {"error": "..."}.
//   node drive_firefox.mjs WIDTH HEIGHT PROFILE_FOLDER
import readline from 'node:readline';
import puppeteer from 'puppeteer-core';

const firefox = '/usr/bin/firefox-esr';
const [width, height] = process.argv.slice(2, 4).map(Number);
const profile = process.argv[4];

const browser = await puppeteer.launch({
  browser: 'firefox',
  executablePath: firefox,
  headless: true,
  userDataDir: profile,
  defaultViewport: {width, height},
  // The machine may have no sound card: Firefox then never lets a page's audio start, unless it
  // plays into a device of its own that only keeps time.
  extraPrefsFirefox: {'media.cubeb.force_mock_context': true},
  // Firefox wants a home of its own when it runs as root, or as a user whose home is not theirs.
  // Its headless screen is 1366x768 unless told otherwise, and the page keeps its picture within
  // the screen: a 4K screen holds every page a test opens.
  env: {...process.env, HOME: profile, MOZ_HEADLESS_WIDTH: '3840', MOZ_HEADLESS_HEIGHT: '2160'},
});
const page = (await browser.pages())[0] || await browser.newPage();
const errors = [];
page.on('console', (message) => {
  if (message.type() === 'error') {
    errors.push(message.text());
  }
});
page.on('pageerror', (error) => errors.push(String(error)));
let preloads = [];

const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// Each command, by name; what it returns is sent back as the value.
const commands = {
  async open({url, scripts}) {
    for (const identifier of preloads) {
      await page.removeScriptToEvaluateOnNewDocument(identifier);
    }
    preloads = [];
    for (const source of scripts) {
      preloads.push((await page.evaluateOnNewDocument(source)).identifier);
    }
    await page.goto(url);
  },
  reload: () => page.reload(),
  // A script as Selenium runs one: a function body with `arguments`; an asynchronous one calls
  // its last argument with the result. The result comes as JSON text, which crosses the
  // protocol far faster than a tree of values.
  script: async ({source, args}) => JSON.parse(await page.evaluate(
      (body, values) => JSON.stringify(new Function(body).apply(null, values) ?? null),
      source, args)),
  scriptAsync: async ({source, args}) => JSON.parse(await page.evaluate(
      (body, values) => new Promise((done) => new Function(body).apply(null, [...values, done]))
          .then((value) => JSON.stringify(value ?? null)),
      source, args)),
  async press({keys}) {
    for (const key of keys) {
      await page.keyboard.press(key);
    }
  },
  click: ({count}) => page.click('#picture', {count}),
  async tap({x, y, count = 1}) {
    for (let i = 0; i < count; ++i) {
      await page.touchscreen.tap(x, y);
    }
  },
  // A finger held still for a while before it lifts.
  async hold({x, y, seconds}) {
    await page.touchscreen.touchStart(x, y);
    await sleep(seconds * 1000);
    await page.touchscreen.touchEnd();
  },
  viewport: ({width, height, ratio}) => page.setViewport({width, height, deviceScaleFactor: ratio}),
  screenshot: () => page.screenshot({encoding: 'base64'}),
  async hideFor({seconds}) {
    const other = await browser.newPage();
    await other.bringToFront();
    await sleep(seconds * 1000);
    await other.close();
    await page.bringToFront();
  },
  consoleErrors: () => errors,
  close: () => browser.close(),
};

const lines = readline.createInterface({input: process.stdin});
for await (const line of lines) {
  const request = JSON.parse(line);
  let answer;
  try {
    const value = await commands[request.command](request);
    answer = {value: value === undefined ? null : value};
  } catch (error) {
    answer = {error: String(error && error.stack ? error.stack : error)};
  }
  process.stdout.write(`${JSON.stringify(answer)}\n`);
  if (request.command === 'close') {
    break;
  }
}
// Standard input closed, or the browser closed: nothing is left to wait for.
await browser.close().catch(() => {});
process.exit(0);
