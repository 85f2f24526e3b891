// What the page benchmarks share: their command-line options, the Release binaries they run
// (cmake --preset bench && cmake --build --preset bench) and a data directory holding the decade
// of practice they measure on.
"use strict";

const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const args = process.argv.slice(2);

/** The value after `name` on the command line, or `fallback`. */
function option(name, fallback) {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
}

const build = path.join(__dirname, "..", "build", "bench");
const tarn = option("--tarn", path.join(build, "tarn"));
const seed = option("--seed", path.join(build, "tarn_seed_history"));
const givenDataDir = option("--data-dir", null);

/** Fills the empty `dataDir` with the decade: a copy of --data-dir (which stays as it was), or a
 *  fresh seed of 20 items over 10 years. Returns what the seeding printed ("" for a copy). */
function fillWithDecade(dataDir) {
  if (givenDataDir) {
    fs.cpSync(givenDataDir, dataDir, { recursive: true });
    return "";
  }
  return execFileSync(seed, ["--data-dir", dataDir, "--years", "10", "--items", "20", "--sessions-per-day", "20"],
    { encoding: "utf8", timeout: 300000 });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

module.exports = { option, tarn, fillWithDecade, median };
