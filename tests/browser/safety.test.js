// The tarn program from outside: its first line, its options, a clean end on SIGINT, SIGTERM and SIGHUP,
// and the safety rules of its server, tried with raw HTTP requests and from a real browser page
// of another origin.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const h = require("./harness.js");

const TARN = process.env.TARN_EXECUTABLE;
const dataRoot = fs.mkdtempSync(path.join(os.tmpdir(), "tarn-safety-"));
let browser;

before(async () => {
  browser = await h.launchBrowser();
});
after(async () => {
  if (browser) await browser.close();
  fs.rmSync(dataRoot, { recursive: true, force: true });
});

function startTarn(name, extra = []) {
  return h.startServer(TARN, ["--no-browser", "--data-dir", path.join(dataRoot, name), ...extra]);
}

// A fresh store holds one item, whose practice screen the program opens by itself shortly after
// launch, moving the tree's version. Tests that compare versions wait for that first.
async function launchPushed(server) {
  const host = `127.0.0.1:${server.port}`;
  const cookie = `tarn-${server.port}=${server.token}`;
  return h.eventually(async () => {
    const tree = await request(server.port, { path: "/api/tree", headers: { Host: host, Cookie: cookie } });
    return tree.status === 200 && tree.body.includes('"current_tempo_field"') && tree;
  }, "the program never opened its only item", 20000);
}

// One raw request, with any headers (Host included), bounded in time.
function request(port, { method = "GET", path: target = "/", headers = {}, body = null }) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: "127.0.0.1", port, method, path: target, headers, timeout: 5000 }, (res) => {
      let text = "";
      res.setEncoding("utf8");
      res.on("data", (chunk) => (text += chunk));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: text }));
    });
    req.on("timeout", () => req.destroy(new Error("request timed out")));
    req.on("error", reject);
    if (body !== null) req.write(body);
    req.end();
  });
}

test("prints its address first, keeps data where told, and ends cleanly on SIGTERM, SIGINT and SIGHUP", async () => {
  for (const signal of ["SIGTERM", "SIGINT", "SIGHUP"]) {
    const server = await startTarn(signal);
    assert.match(server.lines[0], /^Tarn is serving http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}$/);
    const mode = fs.statSync(path.join(dataRoot, signal)).mode & 0o777;
    assert.equal(mode, 0o700, "the data directory is readable by others");
    const exit = await h.stopServer(server, signal);
    assert.deepEqual(exit, { code: 0, signal: null }, `tarn did not end cleanly on ${signal}: ${server.stderr}`);
    assert.equal(server.stderr.includes(server.token), false, "the token reached standard error");
  }
});

test("refuses a bad command line and a taken port with a clear message", async () => {
  const bad = spawnSync(TARN, ["--port", "seventy"], { encoding: "utf8", timeout: 10000 });
  assert.equal(bad.status, 2);
  assert.match(bad.stderr, /--port needs a number from 0 to 65535, not 'seventy'/);
  assert.equal(bad.stdout, "");

  const unknown = spawnSync(TARN, ["--colour"], { encoding: "utf8", timeout: 10000 });
  assert.equal(unknown.status, 2);
  assert.match(unknown.stderr, /unknown option '--colour'/);

  const first = await startTarn("taken");
  try {
    const second = spawnSync(TARN, ["--no-browser", "--port", String(first.port), "--data-dir", path.join(dataRoot, "taken2")],
      { encoding: "utf8", timeout: 10000 });
    assert.equal(second.status, 1);
    assert.match(second.stderr, new RegExp(`cannot listen on 127\\.0\\.0\\.1:${first.port}`));
  } finally {
    await h.stopServer(first);
  }
});

test("refuses requests that break the safety rules and changes nothing", async () => {
  const server = await startTarn("rules");
  try {
    const host = `127.0.0.1:${server.port}`;
    const cookie = `tarn-${server.port}=${server.token}`;
    const post = { "Content-Type": "application/json", Cookie: cookie, Origin: server.origin };
    const before = await launchPushed(server);
    const version = before.headers["x-tarn-version"];
    const tap = JSON.stringify({ key: "0000000000000001", action: "tap", value: null });

    const cases = [
      ["no token", { path: "/", headers: { Host: host } }, 403],
      ["no token for the tree", { path: "/api/tree", headers: { Host: host } }, 403],
      ["a wrong token", { path: "/?token=" + "0".repeat(32), headers: { Host: host } }, 403],
      ["a wrong cookie", { path: "/api/tree", headers: { Host: host, Cookie: `tarn-${server.port}=${"f".repeat(32)}` } }, 403],
      ["a foreign Host header", { path: "/?token=" + server.token, headers: { Host: `attacker.example:${server.port}` } }, 403],
      ["a cross-origin POST", { method: "POST", path: "/api/event", headers: { ...post, Host: host, Origin: "http://attacker.example" }, body: tap }, 403],
      ["a POST without Origin", { method: "POST", path: "/api/event", headers: { Host: host, Cookie: cookie, "Content-Type": "application/json" }, body: tap }, 403],
      ["an oversized body", { method: "POST", path: "/api/event", headers: { ...post, Host: host }, body: JSON.stringify({ pad: "x".repeat(70000) }) }, 413],
      ["a malformed body", { method: "POST", path: "/api/event", headers: { ...post, Host: host }, body: "{not json" }, 400],
      ["a malformed event", { method: "POST", path: "/api/event", headers: { ...post, Host: host }, body: JSON.stringify({ key: "1", action: "smash" }) }, 400],
    ];
    for (const [name, options, status] of cases) {
      const response = await request(server.port, options);
      assert.equal(response.status, status, `${name}: got ${response.status} ${response.body}`);
      assert.equal(response.body.includes(server.token), false, `${name}: the answer holds the token`);
      assert.equal("set-cookie" in response.headers, false, `${name}: the answer sets a cookie`);
      if (status === 400) assert.match(JSON.parse(response.body).error, /^malformed event: /, name);
    }
    const after = await request(server.port, { path: "/api/tree", headers: { Host: host, Cookie: cookie } });
    assert.equal(after.headers["x-tarn-version"], version, "a refused request changed the tree");

    // A well-formed event for a node that is gone is answered with the unchanged version.
    const stale = await request(server.port, { method: "POST", path: "/api/event", headers: { ...post, Host: host }, body: tap });
    assert.equal(stale.status, 200, stale.body);
    assert.deepEqual(JSON.parse(stale.body), { version: Number(version) });
  } finally {
    const exit = await h.stopServer(server);
    assert.equal(exit.code, 0);
  }
});

test("the browser gets an HttpOnly strict cookie and a clean address; other origins cannot post", async () => {
  const server = await startTarn("browser");
  const other = await h.startServer(process.env.TARN_FIXTURE_SERVER);
  const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  try {
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(server.address);
    // Settled: the launch push is done, the page's own first events (its colour scheme) are
    // answered, and the page shows the program's version.
    await launchPushed(server);
    await page.waitForFunction(() => window.tarnPage && window.tarnPage.version > 0, null, { timeout: 10000 });
    await h.withTimeout(page.evaluate(() => window.tarnPage.settled()), 10000, "the page never settled");
    const version = Number((await launchPushed(server)).headers["x-tarn-version"]);
    await page.waitForFunction((v) => window.tarnPage.version === v, version, { timeout: 10000 });
    assert.equal(page.url(), server.origin + "/", "the token stays in the address bar");
    assert.equal(await page.evaluate(() => document.cookie), "", "the page's script can read the token");
    const cookies = await context.cookies(server.origin);
    const cookie = cookies.find((c) => c.name === `tarn-${server.port}`);
    assert.ok(cookie, "no cookie was set");
    assert.equal(cookie.httpOnly, true);
    assert.equal(cookie.sameSite, "Strict");
    assert.deepEqual(errors, []);
    await h.screenshot(page, "tarn-first-screen");

    // Ports of one host are one site, so the browser sends the fixture's strict cookie along with
    // a POST from tarn's page to the fixture server: only the origin check stops it.
    const fixturePage = await context.newPage();
    await fixturePage.goto(other.address);
    await fixturePage.waitForFunction(() => window.tarnPage && window.tarnPage.version > 0, null, { timeout: 10000 });
    const key = await fixturePage.evaluate(() => document.querySelector('[data-testid="tap_button"]').dataset.key);
    const outcome = await page.evaluate(async ([target, nodeKey]) => {
      try {
        await fetch(target + "/api/event", {
          method: "POST", mode: "no-cors", credentials: "include",
          headers: { "Content-Type": "text/plain" },
          body: JSON.stringify({ key: nodeKey, action: "tap", value: null }),
        });
        return "answered";
      } catch (error) {
        return "blocked: " + error.message;
      }
    }, [other.origin, key]);
    assert.ok(outcome === "answered" || outcome.startsWith("blocked"), outcome);
    assert.deepEqual(other.actions, [], "a POST from another origin reached the program");
    // The same tap from the fixture's own page goes through.
    await fixturePage.evaluate((nodeKey) => window.tarnPage.send(nodeKey, "tap"), key);
    await h.eventually(() => other.actions.includes("tap_button"), "the fixture's own page could not tap");
    assert.equal(await page.evaluate(() => window.tarnPage.version), version);
  } finally {
    await context.close();
    await h.stopServer(other);
    const exit = await h.stopServer(server);
    assert.equal(exit.code, 0);
  }
});

test("a page of an earlier launch is refused by the next one and says the program stopped", async () => {
  const first = await startTarn("relaunch");
  const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  let second = null;
  try {
    const page = await context.newPage();
    await page.goto(first.address);
    await page.waitForFunction(() => window.tarnPage && window.tarnPage.connected, null, { timeout: 10000 });
    assert.equal((await h.stopServer(first)).code, 0);
    await page.waitForFunction(() => document.body.classList.contains("offline"), null, { timeout: 10000 });
    // The next launch on the same port has a new token: the old page's cookie no longer opens it.
    second = await startTarn("relaunch", ["--port", String(first.port)]);
    await page.waitForFunction(() => document.body.classList.contains("ended"), null, { timeout: 15000 });
    assert.equal(second.actions.length, 0);
  } finally {
    await context.close();
    if (second) assert.equal((await h.stopServer(second)).code, 0);
  }
});

test("the newest pages keep their streams; an older one is told it was replaced and stays quiet", async () => {
  const server = await startTarn("replaced");
  const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
  try {
    // One page more than the program keeps streams for.
    const pages = [];
    for (let i = 0; i < 5; i++) {
      const page = await context.newPage();
      await page.goto(i === 0 ? server.address : server.origin + "/");
      await page.waitForFunction(() => window.tarnPage && window.tarnPage.version > 0, null, { timeout: 15000 });
      pages.push(page);
    }
    const [oldest, ...newer] = pages;
    await oldest.waitForFunction(() => document.body.classList.contains("replaced"), null, { timeout: 10000 });
    await h.screenshot(oldest, "tarn-replaced-page");
    assert.equal(await oldest.evaluate(() => window.tarnPage.connected), false);
    const stale = await oldest.evaluate(() => window.tarnPage.version);

    // A change made in the newest page reaches every kept page, and not the replaced one.
    await newer[3].locator('[data-testid="history_tab"]').click();
    const changed = await newer[3].evaluate(() => window.tarnPage.settled());
    assert.ok(changed > stale, "the tap changed nothing");
    for (const page of newer) {
      await page.waitForFunction((v) => window.tarnPage.version >= v, changed, { timeout: 10000 });
      assert.equal(await page.evaluate(() => document.body.classList.contains("replaced")), false);
    }
    assert.equal(await oldest.evaluate(() => window.tarnPage.version), stale, "the replaced page took the stream back");
    assert.equal(await oldest.evaluate(() => document.body.classList.contains("replaced")), true);
  } finally {
    await context.close();
    assert.equal((await h.stopServer(server)).code, 0);
  }
});
