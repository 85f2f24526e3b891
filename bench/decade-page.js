#!/usr/bin/env node
// The real tarn over a decade of practice (tarn_seed_history --years 10 --items 20
// --sessions-per-day 20: about 73,900 events, 8.4 MB under "history.events"), measured as a user
// meets it through the page:
//   1. start-up: exec to the serving line, --runs times with the decade (and once on an empty
//      data directory), the median;
//   2. recording a session: a stopwatch run of a minute on the practice screen of an item, then
//      the click that stops it: tap -> answered (the answer to the event the click sent) and
//      tap -> drawn (the version that answer names drawn), for the first run after start-up
//      and the next, each checked in today's time of the item; the data file's size before
//      and after (with its WAL);
//   3. resident memory (VmRSS, and the peak VmHWM) after a tour of every screen: each History
//      range, the practice-time detail and the top-items detail at every segment, a day
//      breakdown, a month report, an item's practice screen with its history sheet, notes and
//      settings, the Thanks tab.
//
//   node bench/decade-page.js [--tarn PATH] [--seed PATH] [--data-dir DIR] [--runs N] [--json FILE]
//
// Defaults: build/bench/tarn and build/bench/tarn_seed_history (cmake --preset bench && cmake
// --build --preset bench). --data-dir takes a seeded directory, copied first so that the run
// leaves it as it was; without it a decade is seeded into a fresh one. --json writes the figures
// for bench/run.sh's table. The two recordings take a minute each: a run under a minute records
// no history event. Every wait is bounded; a failed run prints tarn's standard error.
"use strict";

const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const readline = require("node:readline");
const h = require(path.join(__dirname, "..", "tests", "browser", "harness.js"));

const { option, tarn, fillWithDecade, median } = require("./decade.js");
const runs = Number(option("--runs", 7));
const jsonFile = option("--json", null);

const megabytes = (bytes) => bytes / (1024 * 1024);
const statusKb = (pid, field) => {
  const line = fs.readFileSync(`/proc/${pid}/status`, "utf8").split("\n").find((l) => l.startsWith(field + ":"));
  return line ? Number(line.split(/\s+/)[1]) : NaN;
};
const storeBytes = (dir) => ["standard.sqlite3", "standard.sqlite3-wal"]
  .map((name) => path.join(dir, name))
  .reduce((sum, file) => sum + (fs.existsSync(file) ? fs.statSync(file).size : 0), 0);

// Milliseconds from spawning tarn to its serving line; tarn is stopped again.
function startUp(dataDir) {
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const child = spawn(tarn, ["--no-browser", "--data-dir", dataDir, "--port", "0"], { stdio: ["ignore", "pipe", "pipe"] });
    const timer = setTimeout(() => { child.kill("SIGKILL"); reject(new Error("no serving line in 20 s")); }, 20000);
    const lines = readline.createInterface({ input: child.stdout });
    lines.on("line", (line) => {
      if (!/ is serving http/.test(line)) return;
      const ms = Number(process.hrtime.bigint() - started) / 1e6;
      clearTimeout(timer);
      child.on("exit", () => resolve(ms));
      child.kill("SIGTERM");
    });
    child.on("error", reject);
  });
}

(async () => {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "tarn-decade-page-"));
  const emptyDir = fs.mkdtempSync(path.join(os.tmpdir(), "tarn-decade-empty-"));
  const figures = { load: os.loadavg()[0] };
  let server = null;
  let browser = null;
  // The whole run is bounded: past 12 minutes it stops, tarn with it.
  const watchdog = setTimeout(() => {
    console.error("decade-page: no result in 12 minutes");
    if (server) server.child.kill("SIGKILL");
    process.exit(1);
  }, 12 * 60 * 1000);
  try {
    process.stdout.write(fillWithDecade(dataDir));

    // 1. Start-up, after one launch that warms the file cache.
    await startUp(emptyDir);
    figures.startupEmptyMs = await startUp(emptyDir);
    await startUp(dataDir);
    const times = [];
    for (let run = 0; run < runs; ++run) times.push(await startUp(dataDir));
    figures.startupMs = median(times);
    console.log(`start-up with the decade, exec to serving line: median ${figures.startupMs.toFixed(1)} ms over ${runs} ` +
      `(${times.map((t) => t.toFixed(0)).join(", ")}); empty data directory ${figures.startupEmptyMs.toFixed(1)} ms`);

    // 2. Recording, through the page.
    figures.storeBeforeMB = megabytes(storeBytes(dataDir));
    server = await h.startServer(tarn, ["--no-browser", "--data-dir", dataDir, "--port", "0"]);
    browser = await h.launchBrowser();
    const { page } = await h.openPhonePage(browser, server.address, "light");
    const byId = (id) => page.locator(`[data-testid="${id}"]`);
    const settled = () => page.evaluate(() => Promise.race([window.tarnPage.settled(), new Promise((_, reject) =>
      setTimeout(() => reject(new Error("the page did not settle in 10 s")), 10000))]));
    const row = page.locator('[data-testid="ExerciseRow"]').first();
    await h.eventually(async () => (await row.count()) > 0, "a row of the practice list");
    const itemName = (await row.textContent()).trim();
    await row.click({ timeout: 10000 });
    await settled();
    await h.eventually(async () => (await byId("stopwatch").count()) > 0, "the practice screen's stopwatch", 10000);

    // Seconds of a clock text ("1:05", "01:05", "1:00:01"), or NaN.
    const seconds = (text) => {
      const match = /(?:(\d+):)?(\d+):(\d\d)/.exec(text || "");
      return match ? Number(match[1] || 0) * 3600 + Number(match[2]) * 60 + Number(match[3]) : NaN;
    };
    const shown = async (locator) => (await locator.first().textContent({ timeout: 10000 })) || "";
    const todayButton = page.locator('[aria-label="show exercise history"]');
    const today = async () => ((await todayButton.count()) ? seconds(await shown(todayButton)) : NaN) || 0;
    // A stopwatch run of a minute, stopped by a tap as a user stops it: tap -> answered is the
    // click to the answer of the event it sent, tap -> drawn to the drawing of the version that
    // answer names. The run must then show in today's time of the item.
    const record = async (label) => {
      const before = await today();
      await byId("stopwatch").click({ timeout: 10000 });  // starts it
      let text = "";
      await h.eventually(async () => seconds((text = await shown(byId("stopwatch")))) >= 60,
        () => `the stopwatch did not reach a minute; it shows "${text}"`, 90000);
      await settled();
      await page.evaluate(() => {
        const measure = (window.tarnStopMeasure = {});
        document.addEventListener("click", () => { measure.clicked = performance.now(); }, { capture: true, once: true });
        const original = window.fetch;
        window.fetch = async (...request) => {
          const response = await original(...request);
          // The stop's own event, not the press and release the pointer sent before the click.
          const event = String(request[0]).includes("/api/event") ? JSON.parse(request[1].body) : {};
          if (event.action === "tap" && measure.clicked !== undefined && measure.answered === undefined) {
            measure.answered = performance.now();
            measure.status = response.status;
            measure.body = await response.clone().text().catch((error) => String(error));
            try { measure.version = JSON.parse(measure.body).version; } catch (error) { /* named below */ }
            measure.read = true;
            window.fetch = original;
          }
          return response;
        };
      });
      await byId("stopwatch").click({ timeout: 10000 });  // stops it and records the run
      const result = await page.evaluate(async () => {
        const measure = window.tarnStopMeasure;
        const deadline = performance.now() + 10000;
        while (!measure.read) {
          if (performance.now() > deadline) throw new Error("the stop was not answered in 10 s");
          await new Promise((r) => setTimeout(r, 1));
        }
        if (typeof measure.version !== "number") {
          throw new Error(`the stop's answer names no version: ${measure.status} ${measure.body}`);
        }
        await Promise.race([window.tarnPage.whenVersion(measure.version), new Promise((_, reject) =>
          setTimeout(() => reject(new Error(`version ${measure.version} was not drawn in 10 s`)), 10000))]);
        return { answered: measure.answered - measure.clicked, drawn: performance.now() - measure.clicked };
      });
      await settled();
      let after = before;
      await h.eventually(async () => (after = await today()) >= before + 60,
        () => `the run was not recorded: today's time of the item went from ${before} s to ${after} s`, 10000);
      console.log(`recording a session (${label}), stop tap -> answered ${result.answered.toFixed(1)} ms, -> drawn ${result.drawn.toFixed(1)} ms`);
      return result;
    };
    const first = await record("first after start-up");
    const next = await record("next");
    figures.recordFirstMs = first.answered;
    figures.recordNextMs = next.answered;
    figures.storeAfterMB = megabytes(storeBytes(dataDir));
    console.log(`data file with its log: ${figures.storeBeforeMB.toFixed(1)} MB before, ${figures.storeAfterMB.toFixed(1)} MB after two recordings`);

    // 3. A tour of every screen, then the resident memory.
    const tap = async (locator) => { await locator.first().click({ timeout: 10000 }); await settled(); };
    const segment = (text) => tap(page.locator(".segment", { hasText: text }));
    const back = () => tap(byId("back_button"));
    const chooseRange = async (text) => {
      await tap(page.locator(".nav-bar .menu-label"));
      await tap(page.locator(".menu.open .menu-popup .button", { hasText: text }));
    };
    const segments = ["7 Days", "30 Days", "12 Months", "All Months"];
    await tap(page.locator('[aria-label="show exercise history"]'));
    for (const name of segments) {
      if (await page.locator(".sheet .segment", { hasText: name }).count()) await segment(name);
    }
    await page.keyboard.press("Escape");
    await settled();
    for (const label of ["show exercise notes", "show exercise settings"]) {
      const button = page.locator(`[aria-label="${label}"]`);
      if (await button.count()) { await tap(button); await page.keyboard.press("Escape"); await settled(); }
    }
    await tap(byId("history_tab"));
    for (const range of ["7 days", "30 days", "12 months", "All months"]) await chooseRange(range);
    await tap(page.locator("text=In total, you've practiced"));
    for (const name of segments) await segment(name);
    await segment("30 Days");
    await tap(page.locator("text=/^\\d\\d\\/\\d\\d\\/\\d\\d: /"));
    await back();
    await segment("All Months");
    await tap(page.locator("text=/^[A-Z][a-z]{2} \\d{4}: /"));
    await tap(page.locator("text=/, \\d+(h|m)/"));
    await back();
    await back();
    await back();
    await tap(byId("TopExercisesOverviewView"));
    for (const name of segments) await segment(name);
    await back();
    await tap(byId("thanks_tab"));
    await tap(byId("history_tab"));
    figures.rssTourMB = statusKb(server.child.pid, "VmRSS") / 1024;
    figures.rssPeakMB = statusKb(server.child.pid, "VmHWM") / 1024;
    console.log(`resident memory after visiting every screen (item "${itemName}"): ${figures.rssTourMB.toFixed(1)} MB, ` +
      `peak ${figures.rssPeakMB.toFixed(1)} MB`);
    if (page.problems.length) console.log(`page problems: ${page.problems.join("; ")}`);
  } catch (error) {
    if (server) {
      console.error(`tarn ${server.exit ? "ended: " + JSON.stringify(server.exit) : "still running"}; its standard error:\n` +
        server.stderr.slice(-4000));
    }
    if (browser) {
      const pages = browser.contexts().flatMap((c) => c.pages());
      if (pages.length) await h.screenshot(pages[0], "decade-page-failure").catch(() => {});
    }
    throw error;
  } finally {
    if (browser) await browser.close();
    if (server) await h.stopServer(server);
    fs.rmSync(dataDir, { recursive: true, force: true });
    fs.rmSync(emptyDir, { recursive: true, force: true });
  }
  clearTimeout(watchdog);
  if (jsonFile) fs.writeFileSync(jsonFile, JSON.stringify(figures, null, 2));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
