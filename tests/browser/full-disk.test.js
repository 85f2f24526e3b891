// Full-disk test of tarn: its data directory on a 2 MB filesystem (tmpfs) that the test fills
// while tarn runs. Writes are refused, the page shows the alert, the changes stay on screen, and
// once space returns they are saved: nothing answered is lost. A stop while the disk is still
// full says so on standard error and exits with 3. Run by full_disk.sh in a mount namespace of
// its own; skipped with a message where no small filesystem can be mounted.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const h = require("./harness.js");

const TARN = process.env.TARN_EXECUTABLE;
const STORE_CHECK = process.env.TARN_STORE_CHECK;
const DISK_FULL = "The disk is full: your changes are kept until they can be saved";

let mountPoint;
let mountProblem = null;
let browser;

before(async () => {
  mountPoint = fs.mkdtempSync(path.join(os.tmpdir(), "tarn-full-disk-"));
  try {
    execFileSync("mount", ["-t", "tmpfs", "-o", "size=2m,mode=0700", "tmpfs", mountPoint], { stdio: "pipe" });
  } catch (error) {
    mountProblem = `cannot mount a 2 MB tmpfs here (${String(error.stderr || error.message).trim()})`;
    return;
  }
  browser = await h.launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (!mountProblem) execFileSync("umount", [mountPoint]);
  fs.rmSync(mountPoint, { recursive: true, force: true });
});

// Fills the filesystem to the last byte; answers the filler's path.
function fillTheDisk() {
  const filler = path.join(mountPoint, "filler");
  const fd = fs.openSync(filler, "a");
  const chunk = Buffer.alloc(16 * 1024, 1);
  try {
    for (let size = chunk.length; size >= 1; size = Math.floor(size / 2)) {
      for (;;) {
        try {
          fs.writeSync(fd, chunk, 0, size);
        } catch (error) {
          if (error.code !== "ENOSPC") throw error;
          break;
        }
      }
    }
  } finally {
    fs.closeSync(fd);
  }
  return filler;
}

function api(server) {
  const headers = { Cookie: `tarn-${server.port}=${server.token}`, Origin: server.origin, "Content-Type": "application/json" };
  return {
    tree: async () => (await (await fetch(server.origin + "/api/tree", { headers })).json()).root,
    send: async (node, action, value = null) => {
      const response = await fetch(server.origin + "/api/event", { method: "POST", headers, body: JSON.stringify({ key: node.key, action, value }) });
      assert.equal(response.status, 200, await response.text());
    },
  };
}
const find = (node, pred) => {
  if (pred(node)) return node;
  for (const child of node.children || []) {
    const found = find(child, pred);
    if (found) return found;
  }
  return null;
};

const storedItems = (dataDir) =>
  JSON.parse(execFileSync(STORE_CHECK, [dataDir], { encoding: "utf8", timeout: 20000 })).items.map((item) => item.name);

test("a full disk refuses the writes, the page says so, and nothing answered is lost once space returns", async (t) => {
  if (mountProblem) return t.skip(mountProblem);
  const dataDir = path.join(mountPoint, "data");
  const server = await h.startServer(TARN, ["--no-browser", "--data-dir", dataDir, "--port", "0"]);
  try {
    const { context, page } = await h.openPhonePage(browser, server.address, "light");
    const byId = (id) => page.locator(`[data-testid="${id}"]`);
    const shown = (locator, what, ms = 10000) =>
      h.eventually(async () => (await locator.count()) > 0 && locator.first().isVisible(), `${what} is not shown`, ms);
    // The only item opens at launch; go back to the list.
    await shown(byId("current_tempo_field"), "the practice screen");
    await byId("back_button").click();

    const filler = fillTheDisk();
    const added = [];
    const saveAlert = page.locator(".alert-title", { hasText: DISK_FULL });
    let sawAlert = false;
    // The first writes may still find room in the database's own files: add until one is refused.
    for (let attempt = 0; attempt < 6 && !sawAlert; ++attempt) {
      const name = `Full disk ${attempt}`;
      await page.locator('[aria-label="add item"]').click();
      await shown(page.locator(".alert .field"), "the add alert");
      await page.locator(".alert .field").fill(name);
      await page.locator(".alert-buttons .button", { hasText: "OK" }).click();
      added.push(name);
      await h.eventually(async () => (await page.locator(".nav-title").first().textContent()) === name,
        `the new item ${name} did not open`);
      await page.evaluate(() => window.tarnPage.settled());
      if ((await saveAlert.count()) > 0) {
        sawAlert = true;
        await shown(saveAlert, "the alert that saving failed");
        await h.screenshot(page, "full-disk-alert");
        await page.locator(".alert-buttons .button", { hasText: "OK" }).click();
        await h.eventually(async () => (await saveAlert.count()) === 0, "OK did not close the alert");
      }
      await byId("back_button").click();
    }
    assert.ok(sawAlert, `no alert after ${added.length} adds on a full disk; stderr: ${server.stderr}`);
    assert.match(server.stderr, /UserDefaults: could not save \d+ change\(s\): database or disk is full/);
    for (const name of added) {
      await shown(page.locator('[data-testid="ExerciseRow"]', { hasText: name }), `the unsaved item ${name}`);
    }

    fs.rmSync(filler);
    // Saved by the program's own retry, without another change.
    await h.eventually(() => added.every((name) => storedItems(dataDir).includes(name)),
      () => `the items were not saved once space returned; stored: ${storedItems(dataDir)}`, 15000);
    await context.close();
  } finally {
    const exit = await h.stopServer(server);
    assert.deepEqual(exit, { code: 0, signal: null }, `tarn did not stop cleanly: ${server.stderr}`);
  }
  assert.ok(storedItems(dataDir).includes("Untitled practice"));
});

test("a stop while the disk is still full says what is lost and exits with 3", async (t) => {
  if (mountProblem) return t.skip(mountProblem);
  const dataDir = path.join(mountPoint, "data");
  const server = await h.startServer(TARN, ["--no-browser", "--data-dir", dataDir, "--port", "0"]);
  const filler = fillTheDisk();
  try {
    const page = api(server);
    const root = await page.tree();
    // Fill again until a write is refused: settings of the thanks letter, sort orders, items.
    for (let attempt = 0; attempt < 6 && !find(await page.tree(), (n) => n.kind === "Alert" && n.props.title === DISK_FULL); ++attempt) {
      const add = find(await page.tree(), (n) => n.label === "add item");
      if (!add) {
        await page.send(find(await page.tree(), (n) => n.kind === "NavigationBar"), "back");
        continue;
      }
      await page.send(add, "tap");
      const alert = find(await page.tree(), (n) => n.kind === "Alert");
      await page.send(find(alert, (n) => n.kind === "TextField"), "setText", `Lost ${attempt}`);
      await page.send(alert, "confirm");
    }
    assert.ok(find(await page.tree(), (n) => n.kind === "Alert" && n.props.title === DISK_FULL), `no write was refused; root ${root.kind}`);
    const exit = await h.stopServer(server);
    assert.deepEqual(exit, { code: 3, signal: null }, server.stderr);
    assert.match(server.stderr, /tarn: stopped with unsaved changes: \d+ change\(s\) could not be saved: database or disk is full/);
  } finally {
    fs.rmSync(filler, { force: true });
    await h.stopServer(server);
  }
});
