#!/usr/bin/env node
// The History tab while the metronome plays, measured in the real tarn through its page over a
// decade of practice (20 items, about 73,000 events written by tarn_seed_history):
//   1. tarn's CPU while the metronome plays 120 BPM, on the practice screen and then with
//      History "All Months" shown (percent of one core, from /proc over --seconds);
//   2. at 500 BPM sixteenths with History "All Months" shown, --taps taps that open and close
//      the range menu: tap -> answered (the POST's answer), tap -> drawn (the answered version
//      drawn in the page) and the main queue's work for each tap (the answer's Server-Timing).
//
//   node bench/metronome-history.js [--tarn PATH] [--seed PATH] [--data-dir DIR] [--taps N] [--seconds S]
//
// Defaults: build/bench/tarn and build/bench/tarn_seed_history (cmake --preset bench && cmake
// --build --preset bench). --data-dir takes a seeded directory, copied first so that the run
// leaves it as it was; without it a decade is seeded into a fresh one. The metronome plays on
// whatever output tarn finds (the paced null device without a sound card).
"use strict";

const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const h = require(path.join(__dirname, "..", "tests", "browser", "harness.js"));

const { option, tarn, fillWithDecade } = require("./decade.js");
const taps = Number(option("--taps", 200));
const seconds = Number(option("--seconds", 10));

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
const summary = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `median ${percentile(sorted, 50).toFixed(2)} ms, p90 ${percentile(sorted, 90).toFixed(2)} ms, ` +
    `max ${sorted[sorted.length - 1].toFixed(2)} ms`;
};

// Percent of one core that `pid` spent over `seconds` (user and system time from /proc).
async function cpuPercent(pid, span) {
  const ticks = () => {
    const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
    return Number(fields[11]) + Number(fields[12]);  // utime, stime
  };
  const perSecond = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
  const start = ticks();
  const started = Date.now();
  await new Promise((r) => setTimeout(r, span * 1000));
  return ((ticks() - start) / perSecond) / ((Date.now() - started) / 1000) * 100;
}

(async () => {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "tarn-metronome-history-"));
  const seeded = fillWithDecade(dataDir).trim();
  if (seeded) console.log(seeded);
  const server = await h.startServer(tarn, ["--no-browser", "--data-dir", dataDir, "--port", "0"]);
  const browser = await h.launchBrowser();
  try {
    const { page } = await h.openPhonePage(browser, server.address, "light");
    const byId = (id) => page.locator(`[data-testid="${id}"]:visible`);
    const settled = () => page.evaluate(() => window.tarnPage.settled());
    const shown = (locator, what, ms = 20000) => h.eventually(async () => (await locator.count()) > 0, `${what} is not shown`, ms);

    // The first item's practice screen, its metronome at 120 BPM.
    await shown(byId("ExerciseRow"), "the practice list");
    await byId("ExerciseRow").first().click();
    await shown(byId("current_tempo_field"), "the practice screen");
    const setTempo = async (bpm) => {
      await byId("current_tempo_field").fill(String(bpm));
      await byId("current_tempo_field").press("Enter");
      await h.eventually(async () => (await byId("current_tempo_field").inputValue()) === String(bpm), `the tempo is not ${bpm}`);
    };
    await setTempo(120);
    await byId("play pause button").click();
    await settled();
    const onPractice = await cpuPercent(server.child.pid, seconds);

    // History "All Months".
    await byId("history_tab").click();
    const rangeMenu = page.locator(".nav-bar .menu:visible").first();
    await shown(rangeMenu, "the History range menu");
    await rangeMenu.click();
    await page.getByText("All months", { exact: true }).click();
    await h.eventually(async () => (await rangeMenu.textContent()).includes("All months"), "All Months is not chosen", 30000);
    await settled();
    const onHistory = await cpuPercent(server.child.pid, seconds);

    // 500 BPM sixteenths, back on History "All Months".
    await byId("practice_tab").click();
    await shown(byId("current_tempo_field"), "the practice screen");
    // The rhythms tool shows once the item's settings turn it on.
    if ((await page.locator('[aria-label="beat patterns"]:visible').count()) === 0) {
      await page.locator('[aria-label="show exercise settings"]:visible').click();
      await shown(byId("beat_patterns"), "the settings sheet");
      await byId("beat_patterns").click();
      await h.eventually(() => byId("beat_patterns").locator("input").isChecked(), "the rhythms tool is not on");
      await page.keyboard.press("Escape");
      await h.eventually(async () => (await page.locator(".sheet-layer").count()) === 0, "the settings sheet did not close");
    }
    await page.locator('[aria-label="beat patterns"]:visible').click();
    await page.locator(".menu.open .menu-entry", { hasText: /^16ths$/ }).click();
    await setTempo(500);
    await byId("history_tab").click();
    await shown(rangeMenu, "the History range menu");
    await settled();
    const result = await page.evaluate(async (count) => {
      const key = document.querySelector(".nav-bar .menu").dataset.key;
      const answered = [];
      const drawn = [];
      const work = [];
      for (let i = 0; i < count; i++) {
        performance.clearResourceTimings();
        const started = performance.now();
        const reached = await window.tarnPage.send(key, i % 2 === 0 ? "tap" : "dismiss");
        answered.push(performance.now() - started);
        if (reached === null) throw new Error("a tap was refused or lost");
        await window.tarnPage.whenVersion(reached);
        drawn.push(performance.now() - started);
        // The main queue's work for the tap, from the answer's Server-Timing.
        const entry = performance.getEntriesByType("resource").filter((e) => e.name.endsWith("/api/event")).pop();
        const timing = entry && entry.serverTiming.find((t) => t.name === "main");
        if (timing) work.push(timing.duration);
      }
      return { answered, drawn, work };
    }, taps);
    const playing = await cpuPercent(server.child.pid, 2);

    console.log(`tarn: ${tarn}`);
    console.log(`CPU playing 120 BPM: practice screen ${onPractice.toFixed(1)}%, History "All Months" ${onHistory.toFixed(1)}% of one core (${seconds} s each)`);
    console.log(`${taps} taps on History "All Months" at 500 BPM sixteenths (CPU then ${playing.toFixed(1)}%):`);
    console.log(`  tap -> answered: ${summary(result.answered.slice(10))}`);
    console.log(`  tap -> drawn:    ${summary(result.drawn.slice(10))}`);
    if (result.work.length > 10) console.log(`  main-queue work of each tap: ${summary(result.work.slice(10))}`);
    if (page.problems.length) console.log(`page problems: ${page.problems.join("; ")}`);
  } finally {
    await browser.close();
    await h.stopServer(server);
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
