#!/usr/bin/env node
// The History screens' taps, measured in the real tarn through its page over a decade of
// practice (20 items, about 73,000 events written by tarn_seed_history), the metronome stopped:
// on the History tab at each range (choosing the range, opening and closing the range menu), on
// the practice-time detail and the top-items detail at each segment (choosing the segment) and
// their back taps. For each screen: tap -> answered (the POST's answer), tap -> drawn (the
// answered version drawn in the page), the main queue's work for the tap (the answer's
// Server-Timing), the page's drawing of the last version and the bytes of its update (patch or
// whole snapshot), medians over --rounds rounds.
//
//   node bench/history-screens.js [--tarn PATH] [--seed PATH] [--data-dir DIR] [--rounds N]
//
// Defaults: build/bench/tarn and build/bench/tarn_seed_history (cmake --preset bench && cmake
// --build --preset bench). --data-dir takes a seeded directory, copied first so that the run
// leaves it as it was; without it a decade is seeded into a fresh one.
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const h = require(path.join(__dirname, "..", "tests", "browser", "harness.js"));

const { option, tarn, fillWithDecade, median } = require("./decade.js");
const rounds = Number(option("--rounds", 9));

// In the page: sends one event to the node of `selector` (the first one shown) and times it.
async function timedInPage([selector, action, value, text]) {
  const shown = [...document.querySelectorAll(selector)].filter((el) => el.offsetParent !== null &&
    (text === null || el.textContent.trim() === text));
  if (!shown.length) throw new Error(`nothing shown for ${selector} ${text || ""}`);
  const key = shown[0].closest("[data-key]").dataset.key;
  performance.clearResourceTimings();
  const started = performance.now();
  const reached = await window.tarnPage.send(key, action, value);
  const answered = performance.now() - started;
  if (reached === null) throw new Error(`${action} on ${selector} was refused or lost`);
  await window.tarnPage.whenVersion(reached);
  const drawn = performance.now() - started;
  const entry = performance.getEntriesByType("resource").filter((e) => e.name.endsWith("/api/event")).pop();
  const timing = entry && entry.serverTiming.find((t) => t.name === "main");
  return { answered, drawn, main: timing ? timing.duration : NaN, render: window.tarnPage.renderMs,
    bytes: window.tarnPage.snapshotBytes };
}

(async () => {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "tarn-history-screens-"));
  const seeded = fillWithDecade(dataDir).trim();
  if (seeded) console.log(seeded);
  const server = await h.startServer(tarn, ["--no-browser", "--data-dir", dataDir, "--port", "0"]);
  const browser = await h.launchBrowser();
  const results = [];  // {screen, tap, answered[], drawn[], main[]}
  try {
    const { page } = await h.openPhonePage(browser, server.address, "light");
    const settled = () => page.evaluate(() => window.tarnPage.settled());
    const click = async (locator, what) => {
      await h.eventually(async () => (await locator.count()) > 0, `${what} is not shown`, 30000);
      await locator.first().click();
      await settled();
    };
    const timed = async (screen, tap, selector, action, value = null, text = null) => {
      let row = results.find((r) => r.screen === screen && r.tap === tap);
      if (!row) results.push(row = { screen, tap, answered: [], drawn: [], main: [], render: [], bytes: [] });
      const one = await page.evaluate(timedInPage, [selector, action, value, text]);
      row.answered.push(one.answered);
      row.drawn.push(one.drawn);
      row.main.push(one.main);
      row.render.push(one.render);
      row.bytes.push(one.bytes);
      await settled();
    };
    const visible = (css) => page.locator(`${css}:visible`);

    await click(visible('[data-testid="history_tab"]'), "the History tab");
    const ranges = ["7 days", "30 days", "12 months", "All months"];
    const segments = ["7 Days", "30 Days", "12 Months", "All Months"];
    for (let round = 0; round < rounds; round++) {
      for (const range of ranges) {
        // The range chosen from the open menu, then the menu opened and closed at that range.
        await click(visible(".nav-bar .menu-label"), "the range menu");
        await timed(`History, ${range}`, "choose the range", ".menu.open .menu-popup .button", "tap", null, range);
        await timed(`History, ${range}`, "open the range menu", ".nav-bar .menu", "tap");
        await timed(`History, ${range}`, "close the range menu", ".nav-bar .menu", "dismiss");
      }
      for (const [detail, opener] of [["practice-time detail", page.getByText("In total, you've practiced")],
        ["top-items detail", visible('[data-testid="TopExercisesOverviewView"]')]]) {
        await click(opener, `the ${detail}'s card`);
        for (const [at, name] of segments.entries()) {
          if ((await visible(".segment").filter({ hasText: name }).count()) === 0) continue;
          await timed(`${detail}, ${name}`, "choose the segment", ".segmented", "select", at);
        }
        await timed(detail, "back", ".nav-bar", "back");
      }
    }
  } finally {
    await browser.close();
    await h.stopServer(server);
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
  console.log(`tarn: ${tarn}; medians over ${rounds} rounds, the metronome stopped`);
  console.log("screen | tap | tap -> answered | tap -> drawn | main-queue work | drawing in the page | sent");
  for (const row of results) {
    console.log(`${row.screen} | ${row.tap} | ${median(row.answered).toFixed(2)} ms | ${median(row.drawn).toFixed(2)} ms | ` +
      `${median(row.main).toFixed(2)} ms | ${median(row.render).toFixed(2)} ms | ${median(row.bytes)} bytes`);
  }
  const all = (field) => results.flatMap((row) => row[field]);
  console.log(`every History tap: tap -> drawn median ${median(all("drawn")).toFixed(2)} ms, ` +
    `slowest screen's median ${Math.max(...results.map((row) => median(row.drawn))).toFixed(2)} ms; ` +
    `main-queue work median ${median(all("main")).toFixed(2)} ms, slowest screen's median ` +
    `${Math.max(...results.map((row) => median(row.main))).toFixed(2)} ms`);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
