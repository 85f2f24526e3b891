// End-to-end test of the History screens on a seeded history: two years of six items written by
// tarn_seed_history into a fresh data directory, in a zone with daylight saving. For light and
// dark at 390 px it opens the History tab at every range, both detail screens at every segment,
// a month report, a day breakdown and an item's history sheet; on each it checks in the page,
// as soon as the screen is drawn, that every chart fills its laid-out box and that every axis
// label lies inside its chart, uncovered and clear of the others. Screenshots are kept as
// artifacts.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const h = require("./harness.js");

const TARN = process.env.TARN_EXECUTABLE;
const SEED = process.env.TARN_SEED_HISTORY;
const ZONE = { ...process.env, TZ: "Europe/Berlin", LANG: "en_US.UTF-8" };
let browser;
const servers = [];
const dataDirs = [];

before(async () => {
  if (!SEED || !fs.existsSync(SEED)) throw new Error(`tarn_seed_history not found: ${SEED}`);
  browser = await h.launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  for (const server of servers) {
    const exit = await h.stopServer(server);
    assert.equal(exit && exit.code, 0, `tarn did not end cleanly: ${server.stderr}`);
  }
  for (const dir of dataDirs) fs.rmSync(dir, { recursive: true, force: true });
});

// A tarn of its own over a freshly seeded data directory, so that each test starts from the
// History it expects.
async function startSeededTarn() {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "tarn-history-test-"));
  dataDirs.push(dataDir);
  const seeded = execFileSync(SEED, ["--data-dir", dataDir, "--years", "2", "--items", "6"], {
    env: ZONE, encoding: "utf8", stdio: ["ignore", "pipe", "ignore"], timeout: 60000,
  });
  assert.match(seeded, /^seeded \d+ events of 6 items over 2 years/);
  const server = await h.startServer(TARN, ["--no-browser", "--data-dir", dataDir, "--port", "0"], { env: ZONE });
  servers.push(server);
  return server;
}

// Runs in the page: what is wrong with the charts now on screen, as a list of texts (empty when
// all is well). A chart must be drawn at its laid-out width and fill its box; each axis label
// must lie inside the chart's box, be the topmost element at its centre, and overlap no other
// label.
function chartProblems() {
  const problems = [];
  const shown = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== "hidden";
  const charts = [...document.querySelectorAll("figure.chart")].filter(shown);
  charts.forEach((figure, index) => {
    const name = `chart ${index + 1} (${figure.querySelector("svg")?.getAttribute("aria-label") || "?"})`;
    const svg = figure.querySelector("svg");
    if (!svg) return problems.push(`${name} is not drawn`);
    figure.scrollIntoView({ block: "nearest" });
    const box = figure.getBoundingClientRect();
    const drawn = svg.getBoundingClientRect();
    const viewBox = svg.viewBox.baseVal;
    if (Math.abs(viewBox.width - box.width) > 1) problems.push(`${name} is drawn ${viewBox.width} wide in a box ${box.width} wide`);
    if (Math.abs(drawn.height - box.height) > 1) problems.push(`${name} is ${drawn.height} high in a box ${box.height} high`);
    const labels = [...svg.querySelectorAll("text.axis-label")].filter((t) => t.textContent);
    const rects = [];
    for (const label of labels) {
      const r = label.getBoundingClientRect();
      const text = JSON.stringify(label.textContent);
      if (r.width === 0 || r.height === 0) { problems.push(`${name}: label ${text} has no size`); continue; }
      if (r.left < box.left - 0.5 || r.right > box.right + 0.5 || r.top < box.top - 0.5 || r.bottom > box.bottom + 0.5) {
        problems.push(`${name}: label ${text} at ${JSON.stringify([r.left, r.top, r.right, r.bottom])} leaves the chart ${JSON.stringify([box.left, box.top, box.right, box.bottom])}`);
        continue;
      }
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      const onTop = hit && hit.tagName === "text" && svg.contains(hit) && hit.textContent === label.textContent;
      if (!onTop) problems.push(`${name}: label ${text} is covered by ${hit ? hit.outerHTML.slice(0, 80) : "nothing (off screen)"}`);
      // A row's label is drawn twice, over its bar and past it; one copy counts.
      if (!label.classList.contains("on-bar")) rects.push({ r, text });
    }
    for (let i = 0; i < rects.length; ++i) {
      for (let j = i + 1; j < rects.length; ++j) {
        const a = rects[i].r, b = rects[j].r;
        if (a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5) {
          problems.push(`${name}: labels ${rects[i].text} and ${rects[j].text} overlap`);
        }
      }
    }
  });
  return problems;
}

// Runs in the page: the contrast ratio of each row label drawn over a bar against that bar, the
// bar's colour blended over the background behind the chart.
function rowLabelContrasts() {
  const rgba = (text) => {
    const m = /rgba?\(([^)]+)\)/.exec(text || "");
    if (!m) return null;
    const [r, g, b, a = 1] = m[1].split(",").map(Number);
    return { r, g, b, a };
  };
  const over = (top, bottom) => ({
    r: top.r * top.a + bottom.r * (1 - top.a), g: top.g * top.a + bottom.g * (1 - top.a),
    b: top.b * top.a + bottom.b * (1 - top.a), a: 1,
  });
  const luminance = ({ r, g, b }) => {
    const lin = (c) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  const ratio = (x, y) => {
    const [hi, lo] = [luminance(x), luminance(y)].sort((a, b) => b - a);
    return (hi + 0.05) / (lo + 0.05);
  };
  const backdrop = (el) => {
    for (let e = el; e; e = e.parentElement) {
      const c = rgba(getComputedStyle(e).backgroundColor);
      if (c && c.a > 0) return c;
    }
    return { r: 255, g: 255, b: 255, a: 1 };
  };
  const results = [];
  for (const label of document.querySelectorAll("figure.chart text.row-label.on-bar")) {
    const bar = label.ownerSVGElement.querySelector(`rect.bar[data-row="${label.dataset.row}"]`);
    if (!bar) continue;
    const fill = rgba(getComputedStyle(bar).fill);
    fill.a *= Number(getComputedStyle(bar).fillOpacity);
    const barColor = over(fill, backdrop(label.ownerSVGElement));
    const textColor = over(rgba(getComputedStyle(label).fill), barColor);
    results.push({ text: label.textContent, ratio: ratio(textColor, barColor) });
  }
  return results;
}

const helpers = (page) => {
  const byId = (id) => page.locator(`[data-testid="${id}"]`);
  const settled = () => page.evaluate(() => window.tarnPage.settled());
  // The title of the screen on top: the last shown bar title, inline or large.
  const title = () => page.evaluate(() => {
    const titles = [...document.querySelectorAll(".nav-title, .nav-large-title")]
      .filter((t) => t.getClientRects().length && t.textContent);
    return titles.length ? titles[titles.length - 1].textContent : "";
  });
  const shown = (locator, what, ms = 5000) =>
    h.eventually(async () => (await locator.count()) > 0 && locator.first().isVisible(), `${what} is not shown`, ms);
  // Waits until the screen titled `want` shows its charts drawn, then checks them at once: the
  // first display is what is checked, before anything else redraws it.
  const checkCharts = async (screen, charts = 1) => {
    await settled();
    await h.eventually(
      () => page.evaluate((n) => [...document.querySelectorAll("figure.chart")].filter((f) => f.getClientRects().length && f.querySelector("svg")).length >= n, charts),
      `${screen}: ${charts} chart(s) drawn`);
    // What the user sees first: the picture of the next painted frame.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const problems = await page.evaluate(chartProblems);
    assert.deepEqual(problems, [], `${screen}: ${problems.join("; ")}`);
  };
  const tapText = async (text) => {
    const target = page.locator(`text=${text}`).first();
    await shown(target, `"${text}"`);
    await target.click();
    await settled();
  };
  const segment = async (text) => {
    await page.locator(".segment", { hasText: text }).first().click();
    await settled();
  };
  const chooseRange = async (text) => {
    await page.locator(".nav-bar .menu-label").first().click();
    const entry = page.locator(".menu.open .menu-popup .button", { hasText: text }).first();
    await shown(entry, `the range menu's "${text}"`);
    await entry.click();
    await h.eventually(async () => (await page.locator(".nav-bar .menu-label").first().textContent()).includes(text), `the range "${text}" chosen`);
    await settled();
  };
  const back = async () => {
    await byId("back_button").first().click();
    await settled();
  };
  const expectTitle = async (want) => {
    let seen = "";
    await h.eventually(async () => (seen = await title()) === want, () => `the screen is "${seen}", not "${want}"`);
  };
  return { byId, settled, title, shown, checkCharts, tapText, segment, chooseRange, back, expectTitle };
};

for (const scheme of ["light", "dark"]) {
  test(`every History screen draws its charts whole on first display (${scheme})`, async () => {
    const server = await startSeededTarn();
    const { context, page } = await h.openPhonePage(browser, server.address, scheme);
    const ui = helpers(page);
    const shot = (name) => h.screenshot(page, `history-${name}-${scheme}`);

    await ui.byId("history_tab").click();
    await ui.expectTitle("History");
    for (const range of ["7 days", "30 days", "12 months", "All months"]) {
      await ui.chooseRange(range);
      await ui.checkCharts(`the History tab at ${range}`, 2);
      await shot(`tab-${range.replace(" ", "-").toLowerCase()}`);
    }

    // The practice-time detail, opened on All Months, at every segment.
    await ui.tapText("In total, you've practiced");
    await ui.expectTitle("Total Practice Time");
    await ui.checkCharts("the practice time at All Months");
    for (const name of ["7 Days", "30 Days", "12 Months", "All Months"]) {
      await ui.segment(name);
      await ui.checkCharts(`the practice time at ${name}`);
      await shot(`practice-time-${name.replace(" ", "-").toLowerCase()}`);
    }
    // The average: a solid rule of width 3, the switch in the node's tint.
    await ui.segment("30 Days");
    await page.locator('[data-testid="show_average"]').click();
    await ui.settled();
    await h.eventually(() => page.locator("figure.chart line.rule").count(), "the average rule is drawn");
    const rule = await page.evaluate(() => {
      const line = document.querySelector("figure.chart line.rule");
      const style = getComputedStyle(line);
      return { dashes: style.strokeDasharray, width: style.strokeWidth };
    });
    assert.deepEqual(rule, { dashes: "none", width: "3px" }, "the average rule is a solid line of width 3");
    // The switch's colour eases in: wait until it has arrived.
    let tint = {};
    await h.eventually(async () => {
      tint = await page.evaluate(() => {
        const find = (node) => (node.id === "show_average" ? node : (node.children || []).map(find).find(Boolean));
        const hex = find(window.tarnPage.tree()).props.tint;
        const n = (i) => parseInt(hex.slice(i, i + 2), 16);
        const input = document.querySelector('[data-testid="show_average"] input.switch');
        return { want: `rgb(${n(1)}, ${n(3)}, ${n(5)})`, got: getComputedStyle(input).backgroundColor };
      });
      return tint.got === tint.want;
    }, () => `the Show Average switch is ${tint.got}, not the node's tint ${tint.want}`);
    await ui.checkCharts("the practice time with its average");
    await shot("practice-time-average");

    // A day of the day rows, and a month of the month rows.
    const dayRow = page.locator("text=/^\\d\\d\\/\\d\\d\\/\\d\\d: /").first();
    await ui.shown(dayRow, "a day row");
    await dayRow.click();
    await ui.settled();
    // Rows name an item and its time: "Scales, 45m".
    const itemRow = page.locator("text=/, \\d+(h|m)/");
    await ui.shown(itemRow, "the day breakdown's rows");
    await shot("day-breakdown");
    await ui.back();
    await ui.expectTitle("Total Practice Time");
    await ui.segment("12 Months");
    const monthRow = page.locator("text=/^[A-Z][a-z]{2} \\d{4}: /").first();
    await ui.shown(monthRow, "a month row");
    await monthRow.click();
    await ui.settled();
    await ui.shown(itemRow, "the month report's item rows");
    await shot("month-report");
    await ui.back();
    await ui.back();
    await ui.expectTitle("History");

    // The top-items detail at every segment; its row labels read on their bars.
    await ui.chooseRange("30 days");
    await ui.byId("TopExercisesOverviewView").click();
    await ui.settled();
    await ui.expectTitle("Most Practiced");
    await ui.checkCharts("the most practiced at 30 Days");
    for (const name of ["7 Days", "30 Days", "12 Months", "All Months"]) {
      await ui.segment(name);
      await ui.checkCharts(`the most practiced at ${name}`);
      const contrasts = await page.evaluate(rowLabelContrasts);
      assert.ok(contrasts.length > 0, `the most practiced at ${name}: no row label lies on a bar`);
      for (const { text, ratio } of contrasts) {
        assert.ok(ratio >= 4.5, `the most practiced at ${name}: "${text}" has a contrast of ${ratio.toFixed(2)} on its bar`);
      }
      await shot(`most-practiced-${name.replace(" ", "-").toLowerCase()}`);
    }
    await ui.back();

    // An item's history sheet, from its practice screen.
    await ui.byId("practice_tab").click();
    await ui.settled();
    const row = page.locator('[data-testid="ExerciseRow"]', { hasText: "Scales" }).first();
    await ui.shown(row, "the Scales row");
    await row.click();
    await ui.expectTitle("Scales");
    await page.locator('[aria-label="show exercise history"]').click();
    await ui.settled();
    await h.eventually(async () => (await page.locator(".sheet .segment").count()) > 0, "the history sheet");
    await ui.checkCharts("the item's history sheet at 30 Days");
    // All Months is offered when the item's history spans thirteen calendar months.
    const sheetSegments = await page.locator(".sheet .segment").allTextContents();
    for (const name of ["7 Days", "12 Months", "All Months", "30 Days"].filter((n) => sheetSegments.includes(n))) {
      await ui.segment(name);
      await ui.checkCharts(`the item's history sheet at ${name}`);
    }
    await shot("item-sheet");

    // A narrower window redraws the chart at its new width.
    await page.setViewportSize({ width: 360, height: 800 });
    await h.eventually(() => page.evaluate(() => {
      const figure = [...document.querySelectorAll("figure.chart")].find((f) => f.getClientRects().length);
      const svg = figure && figure.querySelector("svg");
      return svg && Math.abs(svg.viewBox.baseVal.width - figure.getBoundingClientRect().width) <= 1;
    }), "the chart redrawn at the narrower width");
    await ui.checkCharts("the item's history sheet at 360 px");

    assert.deepEqual(page.problems, []);
    await context.close();
  });
}
