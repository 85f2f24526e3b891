#!/usr/bin/env node
// Screenshots of the page's screens at a fixed viewport, in light and dark, and a pixel-for-pixel
// comparison of two such sets: the check that a change to the page's renderer draws nothing
// differently. Each screen is reached by the same clicks on a fresh fixture server (every node
// kind) and on a fresh tarn; motion is reduced so nothing is caught mid-animation, and Chromium
// rasterises on one thread so one build draws the same pixels on every run.
//
//   node scripts/page-screens.js shoot DIR          (fixture and tarn from build/debug, or from
//                                                    $TARN_FIXTURE_SERVER and $TARN_EXECUTABLE)
//   node scripts/page-screens.js compare DIR_A DIR_B
//
// compare decodes both PNGs of every name in headless Chromium and counts the pixels that differ,
// and compares the elements drawn (saved beside each PNG as HTML) as text; it exits 1 when any
// screen differs or is missing on one side.
"use strict";

const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const h = require(path.join(__dirname, "..", "tests", "browser", "harness.js"));

const build = path.join(__dirname, "..", "build", "debug");
const FIXTURE = process.env.TARN_FIXTURE_SERVER || path.join(build, "tarn_fixture_server");
const TARN = process.env.TARN_EXECUTABLE || path.join(build, "tarn");
const VIEWPORT = { width: 390, height: 844 };

// Headless Chromium as the browser tests launch it, rasterising on one thread and whole tiles, so
// that one build's pictures do not vary from run to run by a shade at anti-aliased edges.
function launchSteady() {
  const playwright = require(path.join(__dirname, "..", "tests", "browser", "node_modules", "playwright-core"));
  const executablePath = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--num-raster-threads=1", "--disable-partial-raster", "--force-device-scale-factor=1"];
  if (process.getuid() === 0) args.push("--no-sandbox");
  return playwright.chromium.launch({ executablePath, headless: true, args, timeout: 60000 });
}

// Helpers bound to one page: every wait is for a condition, and bounded. tap() clicks an element
// (a test identifier or a locator) and waits until the page has drawn the program's answer.
function driver(page) {
  const byId = (id) => page.locator(`[data-testid="${id}"]`).first();
  const settled = () => page.evaluate(() => window.tarnPage.settled());
  const tap = async (target, options) => {
    await (typeof target === "string" ? byId(target) : target).click(options);
    await settled();
  };
  const shown = (target, what) => {
    const locator = typeof target === "string" ? page.locator(target) : target;
    return h.eventually(async () => (await locator.count()) > 0 && locator.first().isVisible(), `${what} is not shown`);
  };
  const gone = (selector, what) => h.eventually(async () => {
    const locator = page.locator(selector);
    return (await locator.count()) === 0 || !(await locator.first().isVisible());
  }, `${what} is still shown`);
  const counted = (selector, n, what) => h.eventually(async () => (await page.locator(selector).count()) === n, what);
  const scrollTo = (id) => byId(id).evaluate((el) => el.scrollIntoView({ block: "center" }));
  const escape = async () => {
    await page.keyboard.press("Escape");
    await settled();
  };
  return { page, byId, settled, tap, shown, gone, counted, scrollTo, escape };
}

// The fixture's screens: every node kind, each overlay, each kind of row reveal.
const FIXTURE_SCREENS = [
  ["top", async () => {}],
  ["controls-set", async ({ byId, page, tap }) => {
    await byId("sound_toggle").locator("input").click();
    await page.locator('[data-testid="unit_picker"] .segment', { hasText: "Three" }).click();
    await byId("name_field").fill("Long tones");
    await page.keyboard.press("Tab");
    await tap("tap_button");
  }],
  ["layout-grid", async ({ scrollTo }) => scrollTo("cell_grid")],
  ["layout-chart", async ({ scrollTo }) => scrollTo("week_chart")],
  ["layout-kit", async ({ scrollTo }) => scrollTo("kit_buttons")],
  ["menu-open", async ({ tap, shown, scrollTo }) => {
    await scrollTo("loose_row");
    await tap("sort_order_menu");
    await shown(".menu.open .menu-popup", "the sort menu");
  }],
  ["submenu-open", async ({ page, tap, shown }) => {
    await tap(page.locator(".menu.open .menu-label", { hasText: "Practice Time" }));
    await shown(".menu.submenu.open .menu-popup", "the submenu");
  }],
  ["menu-closed", async ({ escape, gone }) => {
    await escape();
    await escape();
    await gone(".menu.open", "a menu");
  }],
  ["swipe-revealed", async ({ tap, counted, scrollTo }) => {
    await scrollTo("ExerciseRow");
    await tap("ExerciseRow", { button: "right" });
    await counted(".row.revealed", 1, "no row revealed");
  }],
  ["delete-revealed", async ({ page, tap, counted, scrollTo }) => {
    await tap(page.locator(".row.revealed .row-more"));
    await counted(".row.revealed", 0, "the row did not close");
    await scrollTo("ArchivedRow");
    await tap("ArchivedRow", { button: "right" });
    await counted(".row.revealed", 1, "not one row revealed");
  }],
  ["archive-collapsed", async ({ page, tap, counted }) => {
    await tap(page.locator(".row.revealed .row-more"));
    await counted(".row.revealed", 0, "the row did not close");
    await tap(page.locator(".section-toggle").first());
    await counted(".section.collapsed", 1, "the archive did not collapse");
  }],
  ["search", async ({ page, tap, settled, counted, scrollTo }) => {
    await tap(page.locator(".section-toggle").first());
    await scrollTo("loose_row");
    await page.locator('[data-role="search-input"]').fill("Sc");
    await page.keyboard.press("Tab");
    await settled();
    await counted('[data-testid="ExerciseRow"]', 1, "the search did not filter");
  }],
  ["sheet-medium", async ({ page, tap, settled, shown, scrollTo }) => {
    await page.locator('[data-role="search-input"]').fill("");
    await settled();
    await scrollTo("show_sheet");
    await tap("show_sheet");
    await shown(".sheet", "the sheet");
  }],
  ["sheet-large", async ({ page }) => {
    await page.locator(".grabber").click();
    await h.eventually(async () => (await page.locator(".sheet").getAttribute("data-detent")) === "large", "the sheet is not large");
  }],
  ["alert", async ({ byId, tap, shown, gone }) => {
    await tap("close_sheet");
    await gone(".sheet", "the sheet");
    await tap("show_alert");
    await shown(".alert", "the alert");
    await byId("note_field").fill("Slow");
  }],
  ["detail", async ({ byId, tap, shown, gone }) => {
    await tap("alert_cancel");
    await gone(".alert", "the alert");
    await tap("detail_link");
    await shown(byId("detail_text"), "the detail");
  }],
  ["history-tab", async ({ byId, tap, shown }) => {
    await tap("history_tab");
    await shown(byId("history_text"), "the History tab");
  }],
  ["thanks-tab", async ({ byId, tap, shown }) => {
    await tap("thanks_tab");
    await shown(byId("thanks_text"), "the Thanks tab");
  }],
];

// tarn's main screens on a fresh store: the practice screen and its timer menu, the list, the add
// alert, a new item's practice screen, History and Thanks.
const TARN_SCREENS = [
  ["practice", async ({ byId, shown }) => shown(byId("current_tempo_field"), "the practice screen")],
  ["timer-menu", async ({ tap, shown }) => {
    await tap("timer");
    await shown('[aria-label="1 minute timer"]', "the timer menu");
  }],
  ["list", async ({ tap, shown, gone, escape }) => {
    await escape();
    await gone(".menu.open", "the timer menu");
    await tap("back_button");
    await shown('[data-testid="ExerciseRow"]', "the list");
  }],
  ["add-alert", async ({ page, tap, shown }) => {
    await tap(page.locator('[aria-label="add item"]'));
    await shown(".alert .field", "the add alert");
    await page.locator(".alert .field").fill("Scales");
  }],
  ["practice-new", async ({ page, tap }) => {
    await tap(page.locator(".alert-buttons .button", { hasText: "OK" }));
    await h.eventually(async () => (await page.locator(".nav-title").first().textContent()) === "Scales", "Scales did not open");
  }],
  ["list-two", async ({ tap, counted }) => {
    await tap("back_button");
    await counted('[data-testid="ExerciseRow"]', 2, "the list has not two items");
  }],
  ["history", async ({ tap, shown }) => {
    await tap("history_tab");
    await shown(".tab-content .nav-stack", "History");
  }],
  ["thanks", async ({ tap, shown }) => {
    await tap("thanks_tab");
    await shown(".tab-content .nav-stack", "Thanks");
  }],
];

// Opens the page in light; for dark, switches the scheme and waits until the program has drawn
// its dark colours (the tree changes), as a user's system switching would.
async function openPage(browser, server, scheme) {
  const context = await browser.newContext({ viewport: VIEWPORT, colorScheme: "light", reducedMotion: "reduce" });
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error.message));
  await page.goto(server.address);
  await page.waitForFunction(() => window.tarnPage && window.tarnPage.version > 0, null, { timeout: 10000 });
  await page.evaluate(() => window.tarnPage.settled());
  if (scheme === "dark") {
    const light = await page.evaluate(() => JSON.stringify(window.tarnPage.tree()));
    await page.emulateMedia({ colorScheme: "dark" });
    await h.eventually(async () => (await page.evaluate(() => JSON.stringify(window.tarnPage.tree()))) !== light,
      "the program did not switch to dark colours");
  }
  return { context, page };
}

async function shoot(dir) {
  fs.mkdirSync(dir, { recursive: true });
  const browser = await launchSteady();
  const runs = [["fixture", FIXTURE, () => [], FIXTURE_SCREENS], ["tarn", TARN, (data) => ["--no-browser", "--data-dir", data,
    "--port", "0", "UI_TESTING"], TARN_SCREENS]];
  try {
    for (const [name, program, args, screens] of runs) {
      for (const scheme of ["light", "dark"]) {
        const data = fs.mkdtempSync(path.join(os.tmpdir(), "tarn-screens-"));
        const server = await h.startServer(program, args(data));
        try {
          const { context, page } = await openPage(browser, server, scheme);
          const d = driver(page);
          for (const [screen, act] of screens) {
            await act(d);
            await d.settled();
            await page.mouse.move(0, 0);
            await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
            const file = path.join(dir, `${name}-${screen}-${scheme}`);
            await page.screenshot({ path: file + ".png", animations: "disabled" });
            // The elements as drawn, compared as text beside the pixels; without the keys, which
            // come from the program's identities (a new item's differs from run to run).
            const drawn = await page.evaluate(() => document.getElementById("app").outerHTML);
            fs.writeFileSync(file + ".html", drawn.replace(/(data-(?:row-)?key)="[^"]*"/g, '$1=""'));
          }
          if (page.errors.length) throw new Error(`the page threw: ${page.errors.join("; ")}`);
          await context.close();
        } finally {
          await h.stopServer(server);
          fs.rmSync(data, { recursive: true, force: true });
        }
      }
    }
  } finally {
    await browser.close();
  }
  console.log(`${fs.readdirSync(dir).filter((n) => n.endsWith(".png")).length} screenshots in ${dir}`);
}

// The pixels of two PNGs (data URLs), decoded in the page: how many differ and where.
async function pixelDifference(page, urls) {
  return page.evaluate(async ([ua, ub]) => {
    const decode = async (url) => {
      const image = new Image();
      image.src = url;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const g = canvas.getContext("2d");
      g.drawImage(image, 0, 0);
      return g.getImageData(0, 0, image.width, image.height);
    };
    const [x, y] = [await decode(ua), await decode(ub)];
    if (x.width !== y.width || x.height !== y.height) return `size ${x.width}x${x.height} vs ${y.width}x${y.height}`;
    let differing = 0;
    const box = { left: x.width, top: x.height, right: -1, bottom: -1 };
    for (let i = 0; i < x.data.length; i += 4) {
      if (x.data[i] === y.data[i] && x.data[i + 1] === y.data[i + 1] && x.data[i + 2] === y.data[i + 2] && x.data[i + 3] === y.data[i + 3]) continue;
      differing++;
      const [px, py] = [(i / 4) % x.width, Math.floor(i / 4 / x.width)];
      Object.assign(box, { left: Math.min(box.left, px), top: Math.min(box.top, py), right: Math.max(box.right, px), bottom: Math.max(box.bottom, py) });
    }
    if (!differing) return null;
    return `${differing} of ${x.width * x.height} pixels, within x ${box.left}-${box.right}, y ${box.top}-${box.bottom}`;
  }, urls);
}

async function compare(a, b) {
  const names = [...new Set([...fs.readdirSync(a), ...fs.readdirSync(b)])].filter((n) => n.endsWith(".png")).sort();
  const browser = await h.launchBrowser();
  let failed = 0;
  try {
    const page = await browser.newPage();
    for (const name of names) {
      const [fa, fb] = [path.join(a, name), path.join(b, name)];
      const problems = [];
      if (!fs.existsSync(fa) || !fs.existsSync(fb)) {
        problems.push(`missing in ${fs.existsSync(fa) ? b : a}`);
      } else {
        const urls = [fa, fb].map((f) => "data:image/png;base64," + fs.readFileSync(f).toString("base64"));
        const pixels = await pixelDifference(page, urls);
        if (pixels) problems.push(pixels);
        const [ha, hb] = [fa, fb].map((f) => f.replace(/\.png$/, ".html"));
        if (fs.existsSync(ha) && fs.existsSync(hb) && fs.readFileSync(ha, "utf8") !== fs.readFileSync(hb, "utf8")) {
          problems.push("the elements drawn differ");
        }
      }
      if (problems.length) failed++;
      console.log(problems.length ? `DIFFERS ${name}: ${problems.join("; ")}` : `same    ${name}`);
    }
  } finally {
    await browser.close();
  }
  console.log(`${names.length - failed} same, ${failed} differ or missing`);
  return failed ? 1 : 0;
}

(async () => {
  const [command, ...dirs] = process.argv.slice(2);
  if (command === "shoot" && dirs.length === 1) return shoot(dirs[0]);
  if (command === "compare" && dirs.length === 2) return (process.exitCode = await compare(dirs[0], dirs[1]));
  console.error("usage: page-screens.js shoot DIR | compare DIR_A DIR_B");
  process.exitCode = 2;
})().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
