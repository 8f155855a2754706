// Debian's firefox-esr driven over WebDriver BiDi by puppeteer-core, for the
// page's tests in Python: one JSON command a line on stdin, one JSON answer
// a line on stdout ({"result": ...} or {"error": "..."}).
//
//   node bridge.cjs NODE_FOLDER    (the folder whose node_modules holds puppeteer-core)
"use strict";
const path = require("path");
const readline = require("readline");

const puppeteer = require(require.resolve("puppeteer-core", {paths: [path.resolve(process.argv[2])]}));

let browser = null, page = null, otherTab = null;
const messages = [];

function watch(tab) {
  tab.on("console", (message) => messages.push(message.type() + ": " + message.text()));
  tab.on("pageerror", (error) => messages.push("error: " + error.message));
  tab.on("requestfailed", (request) => messages.push("request failed: " + request.url()));
}

// Firefox ESR 140 (Debian 12 before its security updates) sets the viewport
// but has no screen-orientation override, which puppeteer asks for beside it.
// The tests wait for the viewport they asked for in any case.
async function setViewport(viewport) {
  try {
    await page.setViewport(viewport);
  } catch (error) {
    if (!String(error.message).includes("unknown command emulation.setScreenOrientationOverride")) throw error;
  }
}

const commands = {
  async launch({width, height, home}) {
    browser = await puppeteer.launch({
      browser: "firefox", executablePath: "/usr/bin/firefox-esr", headless: true,
      userDataDir: path.join(home, "profile"), env: {...process.env, HOME: home},
    });
    [page] = await browser.pages();
    watch(page);
    await setViewport({width, height});
  },
  async viewport({width, height, ratio}) {
    await setViewport({width, height, deviceScaleFactor: ratio || 1});
  },
  async open({url}) { await page.goto(url); },
  async script({code, args}) {
    return page.evaluate("(function () {" + code + "}).apply(null, " + JSON.stringify(args) + ")");
  },
  async screenshot() { return page.screenshot({encoding: "base64"}); },
  async press({keys, modifier}) {
    if (modifier) await page.keyboard.down(modifier);
    for (const key of keys) await page.keyboard.press(key);
    if (modifier) await page.keyboard.up(modifier);
  },
  async click({x, y, count}) { await page.mouse.click(x, y, {count: count || 1}); },
  async tap({x, y}) { await page.touchscreen.tap(x, y); },
  async openTabOver() {
    otherTab = await browser.newPage();
    await otherTab.bringToFront();
  },
  async closeTabOver() {
    await otherTab.close();
    otherTab = null;
    await page.bringToFront();
  },
  async messages() { return messages.splice(0); },
  async quit() {
    if (browser) await browser.close();
    browser = null;
  },
};

const lines = readline.createInterface({input: process.stdin});
let queue = Promise.resolve();
lines.on("line", (line) => {
  queue = queue.then(async () => {
    const {command, ...args} = JSON.parse(line);
    try {
      const result = await commands[command](args);
      process.stdout.write(JSON.stringify({result: result === undefined ? null : result}) + "\n");
    } catch (error) {
      process.stdout.write(JSON.stringify({error: String(error && error.stack || error)}) + "\n");
    }
  });
});
lines.on("close", () => queue.then(() => commands.quit()).then(() => process.exit(0)));
