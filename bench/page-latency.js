#!/usr/bin/env node
// Page latency: with a tree of about 1,000 nodes, the time from a tap POSTed by the page to the
// new snapshot drawn in the page, and the size of each snapshot. Drives the fixture server in
// headless Chromium (tools from scripts/setup.sh --tests).
//
//   node bench/page-latency.js [--taps N] [--rows N]     (fixture from $TARN_FIXTURE_SERVER or
//                                                         build/bench/tarn_fixture_server)
// Build the fixture with the bench preset first: cmake --preset bench && cmake --build --preset
// bench --target tarn_fixture_server.
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const h = require(path.join(__dirname, "..", "tests", "browser", "harness.js"));

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? Number(args[at + 1]) : fallback;
};
const taps = option("--taps", 200);
const rows = option("--rows", 320);
const fixture = process.env.TARN_FIXTURE_SERVER ||
  [path.join(__dirname, "..", "build", "bench", "tarn_fixture_server"), path.join(__dirname, "..", "build", "debug", "tarn_fixture_server")]
    .find((p) => fs.existsSync(p));

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];

(async () => {
  const server = await h.startServer(fixture, ["--rows", String(rows)]);
  const browser = await h.launchBrowser();
  try {
    const page = await browser.newPage({ viewport: { width: 390, height: 844 } });
    await page.goto(server.address);
    await page.waitForFunction(() => window.tarnPage && window.tarnPage.version > 0, null, { timeout: 10000 });
    const nodes = await page.evaluate(async () => {
      const snapshot = await (await fetch("/api/tree")).json();
      const count = (node) => 1 + node.children.reduce((sum, child) => sum + count(child), 0);
      return count(snapshot.root);
    });
    const result = await page.evaluate(async (count) => {
      const key = document.querySelector('[data-testid="tap_button"]').dataset.key;
      const times = [];
      const renders = [];
      const sizes = [];
      const answers = [];
      const work = [];
      for (let i = 0; i < count; i++) {
        performance.clearResourceTimings();
        // From the POST going out to the page having drawn the next version (the tap's effect);
        // then, before the next tap, the POST's answer and the version it names.
        const before = window.tarnPage.version;
        const started = performance.now();
        const answered = window.tarnPage.send(key, "tap");
        await window.tarnPage.whenVersion(before + 1);
        times.push(performance.now() - started);
        const reached = await answered;
        answers.push(performance.now() - started);
        await window.tarnPage.whenVersion(reached);
        renders.push(window.tarnPage.renderMs);
        sizes.push(window.tarnPage.snapshotBytes);
        // The main queue's work for the tap, from the answer's Server-Timing.
        const entry = performance.getEntriesByType("resource").filter((e) => e.name.endsWith("/api/event")).pop();
        const timing = entry && entry.serverTiming.find((t) => t.name === "main");
        work.push(timing ? timing.duration : NaN);
      }
      return { times, renders, sizes, answers, work };
    }, taps);
    const times = result.times.slice(10).sort((a, b) => a - b);  // the first taps warm the page up
    const renders = result.renders.slice(10).sort((a, b) => a - b);
    const answers = result.answers.slice(10).sort((a, b) => a - b);
    const work = result.work.slice(10).sort((a, b) => a - b);
    const size = result.sizes.slice(10).sort((a, b) => a - b)[Math.floor((result.sizes.length - 10) / 2)];
    const whole = await page.evaluate(async () => (await (await fetch("/api/tree")).text()).length);
    const shown = await page.locator('[data-testid="tap_count"]').textContent();
    console.log(`tree: ${nodes} nodes; whole snapshot ${(whole / 1024).toFixed(1)} KiB; sent per update (a patch): median ${size} bytes`);
    console.log(`tap to drawn snapshot over ${times.length} taps: median ${percentile(times, 50).toFixed(2)} ms, ` +
      `p90 ${percentile(times, 90).toFixed(2)} ms, max ${times[times.length - 1].toFixed(2)} ms`);
    console.log(`of which drawing in the page: median ${percentile(renders, 50).toFixed(2)} ms; ` +
      `the POST's answer: median ${percentile(answers, 50).toFixed(2)} ms; the main queue's work for the tap ` +
      `(its job: handler, rebuild, publish): median ${percentile(work, 50).toFixed(2)} ms`);
    console.log(`page shows "${shown}"`);
  } finally {
    await browser.close();
    await h.stopServer(server);
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
