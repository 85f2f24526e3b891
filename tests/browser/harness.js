// Shared pieces of the browser tests: starting a server program and reading what it prints,
// and launching Debian's Chromium through playwright-core (Playwright's own browser downloads are
// not used). Every wait is bounded, so a broken page fails the test instead of hanging it.
"use strict";

const { spawn, execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const readline = require("node:readline");
const { after } = require("node:test");

let playwright;
try {
  playwright = require(path.join(__dirname, "node_modules", "playwright-core"));
} catch (error) {
  throw new Error("playwright-core is missing in tests/browser/node_modules: run scripts/setup.sh --tests");
}

const artifacts = process.env.TARN_ARTIFACTS || path.join(__dirname, "..", "..", "build", "browser-artifacts");

function findChromium() {
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch (_) {}
  }
  throw new Error("no chromium on PATH: run scripts/setup.sh --tests");
}

async function launchBrowser() {
  const isRoot = typeof process.getuid === "function" && process.getuid() === 0;
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  if (isRoot) args.push("--no-sandbox");
  return playwright.chromium.launch({ executablePath: findChromium(), headless: true, args, timeout: 60000 });
}

// Starts `program` and resolves once it printed its first line, "<Name> is serving <address>".
// Later lines are kept; `actions` holds the "action: ..." ones.
function startServer(program, args = [], options = {}) {
  if (!program || !fs.existsSync(program)) throw new Error(`server program not found: ${program}`);
  const child = spawn(program, args, { stdio: ["ignore", "pipe", "pipe"], ...options });
  const server = { child, lines: [], actions: [], stderr: "", address: null, exit: null };
  child.stderr.on("data", (chunk) => (server.stderr += chunk));
  server.exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve((server.exit = { code, signal }))));
  running.add(server);
  server.exited.then(() => running.delete(server));
  const lines = readline.createInterface({ input: child.stdout });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${program} printed no address in 20 s; stderr: ${server.stderr}`)), 20000);
    lines.on("line", (line) => {
      server.lines.push(line);
      if (line.startsWith("action: ")) server.actions.push(line.slice("action: ".length));
      if (server.lines.length === 1) {
        clearTimeout(timer);
        const match = /^\w+ is serving (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]+))$/.exec(line);
        if (!match) return reject(new Error(`unexpected first line: ${line}`));
        server.address = match[1];
        server.origin = `http://127.0.0.1:${match[2]}`;
        server.port = Number(match[2]);
        server.token = match[3];
        resolve(server);
      }
    });
    server.exited.then((exit) => reject(new Error(`${program} ended early (${JSON.stringify(exit)}): ${server.stderr}`)));
  });
}

// Servers started and not yet ended. A test that fails before it stops its server would leave
// it running, and the test file would never end; whatever is left is stopped when the file's
// tests are done (before the file's own after hooks, which find them ended).
const running = new Set();
after(async () => {
  for (const server of [...running]) {
    await stopServer(server).catch(() => server.child.kill("SIGKILL"));
  }
});

async function stopServer(server, signal = "SIGTERM") {
  if (!server || server.exit) return server && server.exit;
  server.child.kill(signal);
  const timeout = new Promise((_, reject) => setTimeout(() => reject(new Error("server did not stop in 10 s")), 10000));
  return Promise.race([server.exited, timeout]);
}

// Resolves once `predicate()` holds, polling; fails with `message` after `ms`.
async function eventually(predicate, message, ms = 5000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await predicate();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out: ${typeof message === "function" ? message() : message}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

// Resolves as `promise` does, or fails with `message` after `ms` (page.evaluate has no bound of
// its own).
function withTimeout(promise, ms, message) {
  let timer;
  const timeout = new Promise((_, reject) => (timer = setTimeout(() => reject(new Error(`timed out: ${message}`)), ms)));
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

async function screenshot(page, name) {
  fs.mkdirSync(artifacts, { recursive: true });
  const file = path.join(artifacts, name + ".png");
  await page.screenshot({ path: file });
  return file;
}

// Starts tarn (`program`) on a fresh data directory and a free port, with `extra` arguments;
// the server's `dataDir` is removed by stopTarn, which resolves to how tarn ended.
async function startTarn(program, name, extra = []) {
  const dataDir = fs.mkdtempSync(path.join(require("node:os").tmpdir(), `tarn-${name}-`));
  const server = await startServer(program, ["--no-browser", "--data-dir", dataDir, "--port", "0", ...extra]);
  server.dataDir = dataDir;
  return server;
}

async function stopTarn(server) {
  const exit = await stopServer(server);
  if (server && server.dataDir) fs.rmSync(server.dataDir, { recursive: true, force: true });
  return exit;
}

// A page on `address` at phone size (390 x 844) in `colorScheme`, collecting in `page.problems`
// what it throws and every console error (a failed request included); resolves once the first
// tree is drawn. `initScript`, when given, runs in the page before the page's own scripts.
async function openPhonePage(browser, address, colorScheme, initScript = null) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, colorScheme });
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  page.problems = [];
  page.on("pageerror", (error) => page.problems.push(`threw: ${error.message}`));
  page.on("console", (message) => {
    if (message.type() === "error") page.problems.push(`console: ${message.text()}`);
  });
  await page.goto(address);
  await page.waitForFunction(() => window.tarnPage && window.tarnPage.version > 0, null, { timeout: 10000 });
  return { context, page };
}

module.exports = {
  launchBrowser, startServer, stopServer, startTarn, stopTarn, openPhonePage, eventually, withTimeout, screenshot,
  artifacts,
};
