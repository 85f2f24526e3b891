#!/usr/bin/env node
// Prints the performance table of a bench/run.sh run: every measure against its goal, from the
// figures the run left in DIR (Google Benchmark JSON files and the page scripts' outputs).
//
//   node bench/table.js DIR
//
// A measure whose program failed or did not run reads "not measured"; the table says where.
"use strict";

const fs = require("node:fs");
const path = require("node:path");

const dir = process.argv[2];
if (!dir) {
  console.error("usage: node bench/table.js DIR");
  process.exit(2);
}
const read = (name) => {
  try { return fs.readFileSync(path.join(dir, name), "utf8"); } catch { return null; }
};
// The CPU time in ms of a Google Benchmark (the median of repetitions when there are some).
const bench = (file, name) => {
  const text = read(file);
  if (!text) return null;
  const runs = JSON.parse(text).benchmarks.filter((b) => b.run_name === name || b.name === name);
  const median = runs.find((b) => b.aggregate_name === "median") || runs.find((b) => !b.aggregate_name);
  if (!median) return null;
  const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[median.time_unit];
  return { ms: median.cpu_time * scale, counters: median };
};
const match = (file, pattern) => {
  const text = read(file);
  const found = text && pattern.exec(text);
  return found ? found.slice(1).map(Number) : null;
};
const page = (() => { try { return JSON.parse(read("decade-page.json")); } catch { return null; } })();
const ms = (value) => (value == null || Number.isNaN(value) ? null : `${value.toFixed(value < 10 ? 2 : 1)} ms`);

const rows = [];
const row = (measure, goal, shown, ok, source) => rows.push({ measure, goal, shown: shown ?? "not measured", ok, source });
const under = (value, limit) => (value == null ? null : value < limit);

// The Host's rows, from bench/metronome-history.js.
const cpu = match("metronome-history.txt", /practice screen ([\d.]+)%, History "All Months" ([\d.]+)%/);
const tapAnswered = match("metronome-history.txt", /tap -> answered: median ([\d.]+) ms/);
const tapDrawn = match("metronome-history.txt", /tap -> drawn: +median ([\d.]+) ms/);
row("tap at 500 BPM sixteenths on History All Months, answered", "< 16 ms",
    tapAnswered && `median ${ms(tapAnswered[0])}${tapDrawn ? `, drawn ${ms(tapDrawn[0])}` : ""}`,
    under(tapAnswered && tapAnswered[0], 16), "bench/metronome-history.js");
const mainQueue = match("metronome-history.txt", /main[- ]queue work[^\n]*?median ([\d.]+) ms/i);
row("any tap on History All Months, main-queue work", "< 5 ms", mainQueue && `median ${ms(mainQueue[0])}`,
    under(mainQueue && mainQueue[0], 5), "bench/metronome-history.js");
row("CPU at 120 BPM with History All Months shown", "≈ the practice screen's",
    cpu && `${cpu[1].toFixed(1)}% (practice screen ${cpu[0].toFixed(1)}%)`,
    cpu ? cpu[1] <= Math.max(2 * cpu[0], cpu[0] + 1) : null, "bench/metronome-history.js");

const screens = match("history-screens.txt", /slowest screen's median ([\d.]+) ms/);
row("tap -> drawn on every History screen at each range", "median < 16 ms", screens && `slowest screen's median ${ms(screens[0])}`,
    under(screens && screens[0], 16), "bench/history-screens.js");

// Start-up and recording, from bench/decade-page.js and StoresBench.
row("start-up with the decade, exec -> serving line", "< 150 ms",
    page && `${ms(page.startupMs)} (empty ${ms(page.startupEmptyMs)})`, under(page && page.startupMs, 150),
    "bench/decade-page.js");
const load = bench("stores.json", "BM_LoadAllStores");
row("  loading every store (StoresBench)", "", load && ms(load.ms), null, "StoresBench BM_LoadAllStores");
row("recording a session, stopwatch stop -> answered", "< 50 ms",
    page && `first ${ms(page.recordFirstMs)}, next ${ms(page.recordNextMs)}`,
    page ? page.recordFirstMs < 50 && page.recordNextMs < 50 : null, "bench/decade-page.js");
row("  data file (with its log) at the first saves", "no doubling",
    page && `${page.storeBeforeMB.toFixed(1)} -> ${page.storeAfterMB.toFixed(1)} MB`,
    page ? page.storeAfterMB < 1.5 * page.storeBeforeMB : null, "bench/decade-page.js");
const record = bench("stores.json", "BM_RecordSession/iterations:40");
row("  recording a session in the stores (StoresBench)", "< 50 ms", record && ms(record.ms), under(record && record.ms, 50),
    "StoresBench BM_RecordSession");

// The queries.
for (const [label, name] of [["history query: all-months buckets", "BM_MonthlyBucketsAll"],
                             ["history query: grouping of all events", "BM_GroupedByExerciseRunsOfEverything"],
                             ["history query: top items of all months", "BM_TopItemsOfAllMonths"],
                             ["  totals by name of all months (the top items' ranking)", "BM_TotalsByNameOfAllMonths"]]) {
  const figure = bench("stores.json", name);
  row(label, "< 5 ms", figure && ms(figure.ms), under(figure && figure.ms, 5), `StoresBench ${name}`);
}
const listAfter = bench("practice-list.json", "BM_RebuildItemRowsAfterAChange");
const list = bench("practice-list.json", "BM_RebuildItemRows");
row("practice list rebuild (100 items), after a change of the history", "< 5 ms", listAfter && ms(listAfter.ms),
    under(listAfter && listAfter.ms, 5), "PracticeListBench BM_RebuildItemRowsAfterAChange");
row("  the same with the statistics computed (items or range changed)", "< 5 ms", list && ms(list.ms),
    under(list && list.ms, 5), "PracticeListBench BM_RebuildItemRows");

// The page.
const latency = match("page-latency.txt", /tap to drawn snapshot over \d+ taps: median ([\d.]+) ms/);
row("tap -> drawn, 1,000-node page", "median < 5 ms", latency && `median ${ms(latency[0])}`,
    under(latency && latency[0], 5), "bench/page-latency.js");
const rebuild = bench("web.json", "BM_TapRebuildOnly");
row("  the Host's rebuild of that tap (WebBench)", "", rebuild && ms(rebuild.ms), null, "WebBench BM_TapRebuildOnly");

// Memory.
row("resident memory with the decade, after visiting every screen", "< 60 MB",
    page && `${page.rssTourMB.toFixed(1)} MB (peak ${page.rssPeakMB.toFixed(1)} MB)`, under(page && page.rssTourMB, 60),
    "bench/decade-page.js");
const holding = bench("stores.json", "BM_ResidentMemoryHoldingTheHistory/iterations:1");
row("  a process holding the loaded stores (StoresBench)", "", holding &&
    `${holding.counters.rss_holding_MB.toFixed(1)} MB (peak ${holding.counters.peak_MB.toFixed(1)} MB)`, null,
    "StoresBench BM_ResidentMemoryHoldingTheHistory");

const widths = ["measure", "goal", "measured"].map((key, index) =>
  Math.max(key.length, ...rows.map((r) => [r.measure, r.goal, r.shown][index].length)));
const line = (cells) => "| " + cells.map((cell, index) => cell.padEnd(widths[index])).join(" | ") + " |";
console.log(`load before the run: ${(read("load.txt") || "?").trim()}`);
console.log(line(["measure", "goal", "measured"]) + " met |");
console.log("|" + widths.map((w) => "-".repeat(w + 2)).join("|") + "|-----|");
for (const r of rows) {
  const met = r.ok == null ? "   " : r.ok ? "yes" : "NO ";
  console.log(line([r.measure, r.goal, r.shown]) + ` ${met} |`);
}
const missing = rows.filter((r) => r.shown === "not measured");
if (missing.length) console.log(`not measured: ${missing.map((r) => r.source).join(", ")} (see ${dir})`);
