// End-to-end tests of the page in headless Chromium: the fixture server serves a screen with every
// node kind on the real page server; the tests act as a user would and check what the page shows
// and which events reached the program (its "action: ..." lines).
"use strict";

const { test, before, after, beforeEach, afterEach } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness.js");

const FIXTURE = process.env.TARN_FIXTURE_SERVER;
let browser;
let server;
let context;
let page;

before(async () => {
  browser = await h.launchBrowser();
});
after(async () => {
  if (browser) await browser.close();
});

beforeEach(async () => {
  server = await h.startServer(FIXTURE);
  context = await browser.newContext({ viewport: { width: 390, height: 844 }, colorScheme: "light", hasTouch: false });
  // Nothing leaves the machine: a link the page opens in a new tab is stopped at the door.
  await context.route((url) => !url.href.startsWith(server.origin), (route) => route.abort());
  page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error.message));
  await page.goto(server.address);
  await page.waitForFunction(() => window.tarnPage && window.tarnPage.version > 0, null, { timeout: 10000 });
});

afterEach(async () => {
  let comparison;
  let exit;
  const errors = page ? page.errors : [];
  try {
    // Whatever the test did, the tree the page drew from patches is the program's tree: once the
    // page's events are answered, the page reaches the program's latest version (a change made
    // after an answer comes by the stream a moment later) and then shows the program's tree.
    comparison = await h.withTimeout(page.evaluate(async () => {
      await window.tarnPage.settled();
      for (;;) {
        const snapshot = await (await fetch("/api/tree")).json();
        await window.tarnPage.whenVersion(snapshot.version);
        if (window.tarnPage.version === snapshot.version)
          return { version: snapshot.version, same: JSON.stringify(window.tarnPage.tree()) === JSON.stringify(snapshot.root) };
      }
    }), 10000, "the page never drew the program's latest version");
  } finally {
    // Closed whatever failed above, so a failing test never leaves the server running.
    if (context) await context.close();
    exit = await h.stopServer(server);
  }
  assert.ok(comparison.same, `the page's tree differs from the program's after its patches (version ${comparison.version})`);
  assert.deepEqual(errors, [], "the page threw");
  assert.equal(exit.code, 0, `the fixture server did not end cleanly: ${server.stderr}`);
});

const byId = (id) => page.locator(`[data-testid="${id}"]`);
// Waits until the page has drawn the answer to every event it sent.
const settled = () => h.withTimeout(page.evaluate(() => window.tarnPage.settled()), 10000, "the page never settled");
async function expectAction(action) {
  await h.eventually(() => server.actions.includes(action), () => `action "${action}" never reached the program; got ${JSON.stringify(server.actions)}`);
}
async function expectText(id, text) {
  await h.eventually(async () => (await byId(id).first().textContent()) === text,
    async () => `#${id} shows "${await byId(id).first().textContent()}", not "${text}"`);
}

test("draws every node kind with identifiers and labels, in light and dark", async () => {
  const kinds = await page.evaluate(() => [...new Set([...document.querySelectorAll("[data-kind]")].map((e) => e.dataset.kind))]);
  for (const kind of ["TabView", "Tab", "NavigationStack", "NavigationBar", "ToolbarItem", "SearchField", "List", "Section",
    "SectionHeader", "Text", "Button", "Toggle", "TextField", "Picker", "Segment", "HStack", "VStack", "ZStack", "Group", "Spacer",
    "Image", "Label", "NavigationLink", "Menu", "MenuLabel", "SwipeActions", "ScrollView", "Grid", "Chart"]) {
    assert.ok(kinds.includes(kind), `no ${kind} drawn; drawn: ${kinds.join(", ")}`);
  }
  assert.equal(await page.locator(".nav-large-title").textContent(), "Fixture");
  assert.equal(await page.locator(".tab").count(), 3);
  assert.equal(await byId("practice_tab").getAttribute("aria-selected"), "true");
  assert.equal(await byId("add_button").getAttribute("aria-label"), "Add item");
  assert.equal(await byId("tap_button").textContent(), "Tap me");
  // Icons come from the sprite: a known symbol is drawn, not the empty square of an unknown one.
  assert.equal(await page.locator('[data-testid="thumb_image"] svg use').count(), 1);
  assert.equal(await page.locator('[data-testid="thumb_image"] svg.unknown').count(), 0);
  // Rows sit in place until their actions are revealed.
  const shifted = await page.evaluate(() => [...document.querySelectorAll(".row-track")]
    .filter((track) => getComputedStyle(track).transform !== "none").length);
  assert.equal(shifted, 0, "rows are drawn shifted");
  // A row standing directly in the list is drawn in a section of its own, above the first one.
  assert.equal(await byId("loose_row").textContent(), "A row outside any section");
  assert.ok(await byId("loose_row").isVisible(), "the row outside any section is not shown");
  assert.equal(await page.locator(".list > .loose-section").count(), 1);
  // Background layers are drawn behind a node's content and survive its updates.
  assert.equal(await page.locator('[data-testid="round_badge"] > .layers > .layer.shape-circle').count(), 1);
  assert.equal(await byId("round_badge").textContent(), "Z");
  const width = await page.evaluate(() => document.querySelector(".app").getBoundingClientRect().width);
  assert.ok(width <= 430, `the page is ${width}px wide, not phone width`);

  await h.screenshot(page, "fixture-light");
  const colours = () => page.evaluate(() => ({
    page: getComputedStyle(document.querySelector(".app")).backgroundColor,
    // A colour the program resolves for the scheme (the grid's cells).
    program: document.querySelector('[data-testid="cell_grid"] > *').style.backgroundColor,
  }));
  const light = await colours();
  await page.emulateMedia({ colorScheme: "dark" });
  await settled();
  await h.eventually(async () => (await colours()).program !== light.program, "the program did not switch to dark colours");
  await h.screenshot(page, "fixture-dark");
  const dark = await colours();
  assert.notEqual(light.page, dark.page, "the page does not follow the dark scheme");

  // The kit's raised buttons take taps like any button.
  await byId("plus button").click();
  await expectAction("kit plus button");
});

test("charts are drawn at their laid-out width; labels stay inside, apart and readable on their bars", async () => {
  const charts = () => page.evaluate(() => ["week_chart", "rank_chart"].map((id) => {
    const figure = document.querySelector(`[data-testid="${id}"]`);
    figure.scrollIntoView({ block: "center" });
    const box = figure.getBoundingClientRect();
    const svg = figure.querySelector("svg");
    const labels = [...svg.querySelectorAll("text.axis-label:not(.on-bar)")].map((t) => {
      const r = t.getBoundingClientRect();
      return { text: t.textContent, row: t.classList.contains("row-label"), left: r.left, right: r.right, top: r.top, bottom: r.bottom };
    });
    const rule = svg.querySelector("line.rule");
    return { id, width: box.width, height: box.height, drawnWidth: svg.viewBox.baseVal.width,
      drawnHeight: svg.getBoundingClientRect().height, box: { left: box.left, right: box.right, top: box.top, bottom: box.bottom },
      labels, dashes: rule && getComputedStyle(rule).strokeDasharray,
      onBar: [...svg.querySelectorAll("text.on-bar")].map((t) => getComputedStyle(t).fill) };
  }));
  for (const chart of await charts()) {
    assert.ok(Math.abs(chart.drawnWidth - chart.width) <= 1, `${chart.id} is drawn ${chart.drawnWidth} wide in ${chart.width}`);
    assert.ok(Math.abs(chart.drawnHeight - chart.height) <= 1, `${chart.id} is ${chart.drawnHeight} high in ${chart.height}`);
    for (const label of chart.labels) {
      assert.ok(label.left >= chart.box.left - 0.5 && label.right <= chart.box.right + 0.5 && label.top >= chart.box.top - 0.5 &&
        label.bottom <= chart.box.bottom + 0.5, `${chart.id}: "${label.text}" leaves the chart`);
    }
    const all = chart.labels;
    for (let i = 0; i < all.length; ++i) {
      for (let j = i + 1; j < all.length; ++j) {
        const [a, b] = [all[i], all[j]];
        const overlap = a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
        assert.ok(!overlap, `${chart.id}: "${a.text}" and "${b.text}" overlap`);
      }
    }
  }
  const [week, rank] = await charts();
  assert.equal(week.dashes, "none", "the average rule is solid");
  const lengths = rank.labels.filter((l) => !l.row).map((l) => l.text);
  assert.ok(lengths[0] === "0m" && lengths.length < 8, `crowded lengths are thinned evenly: ${lengths.join(", ")}`);
  // On a cyan bar a row's label is dark.
  assert.deepEqual(rank.onBar, ["rgb(0, 0, 0)", "rgb(0, 0, 0)"]);

  // A narrower window draws the charts again at their new width.
  await page.setViewportSize({ width: 330, height: 844 });
  await h.eventually(async () => (await charts()).every((c) => Math.abs(c.drawnWidth - c.width) <= 1),
    "the charts were not drawn again at the narrower width");
});

test("a tap reaches the program and the page shows its effect", async () => {
  await byId("tap_button").click();
  await expectAction("tap_button");
  await settled();
  assert.equal(await byId("last_action").textContent(), "Last: tap_button");
  assert.equal(await byId("tap_count").textContent(), "Taps: 1");
  assert.ok(!server.actions.includes("long_press"));
});

test("a pointer held half a second is a long press and not a tap", async () => {
  const box = await byId("tap_button").boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await expectAction("long_press");
  await page.mouse.up();
  await settled();
  assert.equal(await byId("last_action").textContent(), "Last: long_press");
  assert.equal(await byId("tap_count").textContent(), "Taps: 0", "the release after a long press also tapped");
});

test("typing keeps focus and caret across snapshots, and Enter submits", async () => {
  const field = byId("name_field");
  await field.click();
  await page.keyboard.type("Scales", { delay: 5 });
  await settled();
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.type("X");
  await settled();
  assert.equal(await field.inputValue(), "ScalXes");
  const state = await page.evaluate(() => ({ isFocused: document.activeElement.dataset.testid, caret: document.activeElement.selectionStart }));
  assert.deepEqual(state, { isFocused: "name_field", caret: 5 });
  await page.keyboard.press("Enter");
  await expectAction("submit ScalXes");
});

test("toggles and segmented pickers send their new values", async () => {
  await byId("sound_toggle").locator("input").click();
  await expectAction("toggle on");
  await byId("unit_picker").getByRole("radio", { name: "Three" }).click();
  await expectAction("unit 3");
  await settled();
  assert.equal(await byId("sound_toggle").locator("input").isChecked(), true);
  assert.equal(await byId("unit_picker").getByRole("radio", { name: "Three" }).getAttribute("aria-checked"), "true");
});

test("menus open, keep open across snapshots, show submenus and run entries", async () => {
  await byId("sort_order_menu").click();
  await settled();
  const popup = page.locator('[data-testid="sort_order_menu"] + .menu-popup');
  assert.ok(await popup.isVisible(), "the menu did not open");
  // A snapshot caused elsewhere leaves the menu open.
  await page.evaluate(() => {
    const key = document.querySelector('[data-testid="tap_button"]').dataset.key;
    return window.tarnPage.send(key, "tap");
  });
  await settled();
  assert.ok(await popup.isVisible(), "the menu closed on an unrelated snapshot");
  await popup.getByText("Practice Time").click();
  await settled();
  await popup.getByText("Last 7 Days").click();
  await expectAction("sort 7 days");
  await settled();
  assert.ok(!(await popup.isVisible()), "the menu stayed open after choosing an entry");

  // A click outside closes an open menu without choosing.
  await byId("sort_order_menu").click();
  await settled();
  await byId("tap_button").click();
  await settled();
  assert.ok(!(await popup.isVisible()), "a click outside did not close the menu");
  assert.equal(server.actions.filter((a) => a.startsWith("sort")).length, 1);
  assert.equal(server.actions.filter((a) => a === "tap_button").length, 1, "the click that closed the menu also tapped below it");
});

test("swipe actions by drag, by the desktop button, and a full swipe", async () => {
  const row = page.locator(".row", { has: page.getByText("Arpeggios", { exact: true }) });
  await row.scrollIntoViewIfNeeded();
  const box = await row.boundingBox();
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + box.width - 20, y);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width - 120, y, { steps: 6 });
  await page.mouse.up();
  await settled();
  assert.ok(await row.evaluate((el) => el.classList.contains("revealed")), "a drag did not reveal the actions");
  await row.locator('[data-testid="archive_button"]').click();
  await expectAction("archive Arpeggios");
  assert.ok(!server.actions.includes("open Arpeggios"), "the drag also tapped the row");

  // Without a drag: the row's own button reveals the actions.
  const etude = page.locator(".row", { has: page.getByText("Etude", { exact: true }) });
  await etude.hover();
  await etude.getByRole("button", { name: "Show actions" }).click();
  await settled();
  assert.ok(await etude.evaluate((el) => el.classList.contains("revealed")));
  await etude.locator('[data-testid="delete_button"]').click();
  await expectAction("delete Etude");
  await settled();
  assert.equal(await page.getByText("Etude", { exact: true }).count(), 0);

  // A long drag runs the first action.
  const scales = page.locator(".row", { has: page.getByText("Scales", { exact: true }) });
  const sbox = await scales.boundingBox();
  await page.mouse.move(sbox.x + sbox.width - 10, sbox.y + sbox.height / 2);
  await page.mouse.down();
  await page.mouse.move(sbox.x + 10, sbox.y + sbox.height / 2, { steps: 8 });
  await page.mouse.up();
  await expectAction("archive Scales");
});

test("a deletable row deletes by swipe; a collapsible section folds", async () => {
  const row = page.locator(".row", { has: page.getByText("Old piece", { exact: true }) });
  await row.scrollIntoViewIfNeeded();
  await row.hover();
  await row.getByRole("button", { name: "Show actions" }).click();
  await row.getByRole("button", { name: "Delete" }).click();
  await expectAction("delete archived Old piece");
  await settled();
  assert.equal(await page.getByText("Old piece", { exact: true }).count(), 0);

  const section = page.locator(".section", { has: page.getByText("Archive", { exact: true }) });
  await section.getByRole("button", { name: "Collapse section" }).click();
  await settled();
  assert.equal(await page.getByText("Sight reading", { exact: true }).count(), 0, "the collapsed section still shows its rows");
  await section.getByRole("button", { name: "Expand section" }).click();
  await settled();
  assert.equal(await page.getByText("Sight reading", { exact: true }).count(), 1);
});

test("a sheet opens at its first detent, grows, and is dismissed", async () => {
  await byId("show_sheet").click();
  await settled();
  const sheet = page.locator(".sheet");
  assert.ok(await byId("sheet_text").isVisible());
  assert.equal(await sheet.getAttribute("data-detent"), "medium");
  await page.getByRole("button", { name: "Expand sheet" }).click();
  assert.equal(await sheet.getAttribute("data-detent"), "large");
  await h.screenshot(page, "sheet-light");
  await page.locator(".sheet-layer .backdrop").click({ position: { x: 20, y: 10 } });
  await settled();
  assert.equal(await sheet.count(), 0, "tapping outside did not dismiss the sheet");

  await byId("show_sheet").click();
  await settled();
  await byId("close_sheet").click();
  await expectAction("close sheet");
  await settled();
  assert.equal(await page.locator(".sheet").count(), 0);
  await byId("show_sheet").click();
  await settled();
  await page.keyboard.press("Escape");
  await settled();
  assert.equal(await page.locator(".sheet").count(), 0, "Escape did not dismiss the sheet");
});

test("an alert takes text and its buttons", async () => {
  await byId("show_alert").click();
  await settled();
  assert.equal(await page.locator(".alert-title").textContent(), "Add note");
  await byId("note_field").fill("Slow practice");
  await settled();
  await h.screenshot(page, "alert-light");
  await byId("alert_save").click();
  await expectAction("save note Slow practice");
  await settled();
  assert.equal(await page.locator(".alert").count(), 0);
});

test("the search field filters, tabs switch, links push and back pops", async () => {
  await byId("practice_tab").waitFor();
  const search = page.locator('input[type="search"]');
  await search.fill("Arp");
  await settled();
  assert.equal(await page.locator('[data-testid="ExerciseRow"]').count(), 1);
  await search.fill("");
  await settled();
  assert.equal(await page.locator('[data-testid="ExerciseRow"]').count(), 3);

  await byId("detail_link").click();
  await settled();
  assert.equal(await byId("detail_text").textContent(), "Detail of Scales");
  assert.equal(await page.locator(".nav-title").textContent(), "Detail");
  await page.getByRole("button", { name: "Back" }).click();
  await settled();
  assert.equal(await page.locator(".nav-large-title").textContent(), "Fixture");

  await byId("history_tab").click();
  await settled();
  assert.equal(await byId("history_text").textContent(), "History content");
  assert.equal(await byId("history_tab").getAttribute("aria-selected"), "true");
  await h.screenshot(page, "history-tab-light");
  await byId("practice_tab").click();
  await settled();
  assert.ok(await byId("tap_button").isVisible());
});

test("scroll position and focus survive updates; links go to the program", async () => {
  const list = page.locator(".list");
  await byId("name_field").focus();
  await list.evaluate((el) => (el.scrollTop = 300));
  await page.evaluate(() => window.tarnPage.send(document.querySelector('[data-testid="tap_button"]').dataset.key, "tap"));
  await settled();
  assert.equal(await byId("tap_count").textContent(), "Taps: 1");
  assert.equal(await list.evaluate((el) => el.scrollTop), 300);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.testid), "name_field");
  await page.getByText("the link").click();
  await expectAction("open link https://example.com/help");
  assert.equal(page.url().startsWith(server.origin), true, "the link navigated the page away");
});
