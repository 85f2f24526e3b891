// End-to-end test of tarn itself in headless Chromium: a musician's main road through the real
// program (UI_TESTING: a fresh store and a 30 times faster practice clock, so a 1-minute timer
// runs out in about 2 s), the practice list's compact metronome row at three-digit tempi, the
// Thanks letter's links, then light and dark screenshots of each tab, kept as artifacts. tarn is
// started with a URL to open, which it only logs, and its standard output is checked to hold
// nothing but the address.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const h = require("./harness.js");

const TARN = process.env.TARN_EXECUTABLE;
const OPENED_URL = "tarn://practice?item=Scales%20in%20C";
let browser;
let server;
let dataDir;

before(async () => {
  browser = await h.launchBrowser();
  dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "tarn-app-test-"));
  server = await h.startServer(TARN, ["--no-browser", "--data-dir", dataDir, "--port", "0", "UI_TESTING", OPENED_URL]);
});

after(async () => {
  if (browser) await browser.close();
  const exit = await h.stopServer(server);
  if (dataDir) fs.rmSync(dataDir, { recursive: true, force: true });
  assert.equal(exit && exit.code, 0, `tarn did not end cleanly: ${server && server.stderr}`);
  assert.deepEqual(server.lines, [`Tarn is serving ${server.address}`], "standard output carries the serving line only");
});

test("a URL on the command line reaches the app, which logs it on standard error", async () => {
  await h.eventually(() => server.stderr.includes(`launching app, unhandled url: ${OPENED_URL}\n`),
    () => `the opened URL was not logged; standard error: ${server.stderr}`);
  assert.match(server.stderr, /PracticeListViewModel\.init/, "the log lines go to standard error");
  assert.deepEqual(server.lines, [`Tarn is serving ${server.address}`]);
});

// A page on tarn at phone size in `colorScheme`; `page.problems` collects what it throws and every
// console error. Nothing leaves the machine: a request to another origin (a link opened in a new
// tab) is recorded in `context.outside` and stopped.
async function openPage(colorScheme) {
  const { context, page } = await h.openPhonePage(browser, server.address, colorScheme);
  context.outside = [];
  await context.route((url) => !url.href.startsWith(server.origin), (route) => {
    context.outside.push(route.request().url());
    return route.abort();
  });
  return { context, page };
}

const helpers = (page) => {
  const byId = (id) => page.locator(`[data-testid="${id}"]`);
  const settled = () => h.withTimeout(page.evaluate(() => window.tarnPage.settled()), 10000, "the page never settled");
  const title = () => page.locator(".nav-title").first().textContent();
  const expectShown = (locator, what, ms = 5000) =>
    h.eventually(async () => (await locator.count()) > 0 && locator.first().isVisible(), `${what} is not shown`, ms);
  // Seconds of the first clock text ("01:05", "1:00:01") in `text`, or NaN.
  const seconds = (text) => {
    const match = /(?:(\d+):)?(\d+):(\d\d)/.exec(text || "");
    return match ? Number(match[1] || 0) * 3600 + Number(match[2]) * 60 + Number(match[3]) : NaN;
  };
  return { byId, settled, title, expectShown, seconds };
};

test("the main road: open the item, add another, run a timer, see the session in the log and in History", async () => {
  const { context, page } = await openPage("light");
  const { byId, settled, title, expectShown, seconds } = helpers(page);

  // The only item opens at launch.
  await expectShown(byId("current_tempo_field"), "the practice screen");
  assert.equal(await title(), "Untitled practice");
  // The metronome panel stands above the row of Notes, today's time and Settings, not over it.
  const tempo = await byId("current_tempo_field").boundingBox();
  const notes = await page.locator('[aria-label="show exercise notes"]').boundingBox();
  assert.ok(tempo.y + tempo.height <= notes.y, `the tempo (${JSON.stringify(tempo)}) overlaps the Notes button (${JSON.stringify(notes)})`);
  await byId("back_button").click();
  await expectShown(page.locator('[data-testid="ExerciseRow"]', { hasText: "Untitled practice" }), "the item in the list");

  // A new item is named in the alert and opens at once.
  await page.locator('[aria-label="add item"]').click();
  await expectShown(page.locator(".alert .field"), "the add alert");
  await page.locator(".alert .field").fill("Scales");
  await page.locator(".alert-buttons .button", { hasText: "OK" }).click();
  await h.eventually(async () => (await title()) === "Scales", async () => `the practice screen shows "${await title()}", not Scales`);

  // A 1-minute timer from the timer menu, left to run out.
  await byId("timer").click();
  const oneMinute = page.locator('[aria-label="1 minute timer"]');
  await expectShown(oneMinute, "the timer menu");
  await oneMinute.click();
  const today = page.locator('[aria-label="show exercise history"]');
  await h.eventually(async () => (await today.textContent()).includes("01:00 today"),
    async () => `the timer did not record a minute; the screen shows "${await today.textContent()}"`, 20000);

  // A few seconds more on the stopwatch, saved by a second tap: a second session of Scales.
  await byId("stopwatch").click();
  let face = "";
  await h.eventually(async () => seconds((face = await byId("stopwatch").textContent())) >= 5,
    () => `the stopwatch did not count; it shows "${face}"`, 20000);
  await byId("stopwatch").click();
  await h.eventually(async () => seconds(await today.textContent()) > 60,
    async () => `the stopwatch run was not recorded; the screen shows "${await today.textContent()}"`, 10000);

  // Both sessions are one row of today's log, above the items.
  await byId("back_button").click();
  const logged = page.locator(".section", { hasText: "Scales" }).first();
  await expectShown(logged, "today's log");
  const merged = logged.locator(".row", { hasText: "Scales" });
  assert.equal(await merged.count(), 1, "the two runs of Scales are not merged into one row");
  const mergedSeconds = seconds(await merged.textContent());
  assert.ok(mergedSeconds > 60, `the merged row shows "${await merged.textContent()}"`);
  // Section titles are drawn as the program gives them ("Items" as written, the log's minutes as
  // "1m"); the log's header sums the day in whole minutes, read from the row, since how far the
  // fast clock ran past the minute depends on the machine's speed.
  const logTitle = await logged.locator(".section-header").first().innerText();
  assert.match(logTitle, new RegExp(`^\\s*[A-Z][a-z]{2} \\d\\d \\d{4} ${Math.floor(mergedSeconds / 60)}m$`), `the log's header reads "${logTitle}"`);
  assert.equal((await page.locator(".section-header", { hasText: "Items" }).first().innerText()).trim(), "Items");
  await h.screenshot(page, "app-list-after-session");

  // A search in small letters finds the item practised today: in the log, not among the items.
  const search = page.locator('input[type="search"]');
  await search.fill("scales");
  await h.eventually(async () => (await page.locator('[data-testid="ExerciseRow"]').count()) === 0,
    "the search in small letters left other items listed");
  await expectShown(merged, "the log's row of Scales under the search \"scales\"");
  await settled();
  await h.screenshot(page, "app-list-search-lower-case");
  await search.fill("");
  await expectShown(page.locator('[data-testid="ExerciseRow"]', { hasText: "Untitled practice" }), "the items after the search");

  // The merged row opens to its archive action (a right click, as a long press) and stays open
  // while the list is drawn again, its name readable beside the action.
  await merged.click({ button: "right" });
  const archive = merged.locator('[aria-label="archive"]');
  await expectShown(archive, "the merged row's archive action");
  await search.fill("s");  // the list is drawn again, the merged run now ending later
  await settled();
  assert.ok(await archive.isVisible(), "the merged row closed when the list was drawn again");
  const name = await merged.getByText("Scales", { exact: true }).boundingBox();
  const action = await archive.boundingBox();
  const row = await merged.boundingBox();
  assert.ok(name.x >= row.x && name.x + name.width <= action.x,
    `the row's name (${JSON.stringify(name)}) is not readable beside its action (${JSON.stringify(action)})`);
  await h.screenshot(page, "app-list-row-actions");
  await merged.click({ button: "right" });
  await h.eventually(async () => !(await archive.isVisible()), "the merged row's actions did not close");
  await search.fill("");

  // A section header takes taps over its whole width: near its far end and in its margin.
  const items = page.locator(".section", { hasText: "Items" }).first();
  const header = await items.locator(".section-header").first().boundingBox();
  const itemRows = page.locator('[data-testid="ExerciseRow"]');
  await page.mouse.click(header.x + header.width - 4, header.y + header.height / 2);
  await h.eventually(async () => (await itemRows.count()) === 0, "a tap at the header's far end did not collapse the section");
  await page.mouse.click(header.x + 4, header.y + header.height - 2);
  await h.eventually(async () => (await itemRows.count()) > 0, "a tap in the header's margin did not expand the section");

  // And its minute is in the History tab.
  await byId("history_tab").click();
  await expectShown(page.getByText("1 minute"), "the minute in History");
  await expectShown(page.getByText("Scales"), "the most practised item in History");
  await settled();
  assert.deepEqual(page.problems, [], "the page reported problems");
  await context.close();
});

test("the compact metronome row keeps three-digit tempi on one line at phone width, light and dark", async () => {
  for (const scheme of ["light", "dark"]) {
    const { context, page } = await openPage(scheme);
    const { byId, settled, expectShown } = helpers(page);
    for (const tempo of [120, 500]) {
      // The tempo is typed on a practice screen; the list's row takes it when the list returns.
      await byId("practice_tab").click();
      await page.locator('[data-testid="ExerciseRow"]', { hasText: "Untitled practice" }).click();
      await expectShown(byId("current_tempo_field"), "the practice screen");
      await byId("current_tempo_field").fill(String(tempo));
      await byId("current_tempo_field").press("Enter");
      await byId("back_button").click();
      const row = page.locator(".row", { has: byId("minus button") });
      const tempoText = row.getByText(String(tempo), { exact: true });
      await expectShown(tempoText, `the compact row at ${tempo}`);
      await settled();
      const layout = await row.evaluate((el, text) => {
        const tempoEl = [...el.querySelectorAll(".text")].find((t) => t.textContent === text);
        const range = document.createRange();
        range.selectNodeContents(tempoEl);
        const lines = new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
        const faces = ["minus button", "play pause button", "plus button", "tap_tempo_tool"].map((id) => {
          const r = el.querySelector(`[data-testid="${id}"]`).getBoundingClientRect();
          return { id, left: r.left, right: r.right };
        });
        const box = el.getBoundingClientRect();
        return { lines, tempoRight: tempoEl.getBoundingClientRect().right, faces, right: box.right };
      }, String(tempo));
      assert.equal(layout.lines, 1, `${scheme} ${tempo}: the tempo is not on one line`);
      assert.ok(layout.tempoRight <= layout.faces[0].left, `${scheme} ${tempo}: the tempo runs into the minus button`);
      for (let i = 1; i < layout.faces.length; ++i) {
        assert.ok(layout.faces[i - 1].right <= layout.faces[i].left,
          `${scheme} ${tempo}: ${layout.faces[i - 1].id} overlaps ${layout.faces[i].id}: ${JSON.stringify(layout.faces)}`);
      }
      assert.ok(layout.faces[3].right <= layout.right, `${scheme} ${tempo}: the tap-tempo button leaves the row`);
      await h.screenshot(page, `app-compact-row-${tempo}-${scheme}`);
    }
    assert.deepEqual(page.problems, [], `the page reported problems in ${scheme}`);
    await context.close();
  }
});

test("the Thanks letter's links open real pages in a new tab and leave the page where it is", async () => {
  const { context, page } = await openPage("light");
  const { byId, expectShown } = helpers(page);
  await byId("thanks_tab").click();
  const links = page.locator(".tab-content a.link");
  await expectShown(links, "the letter's links");
  for (const link of await links.all()) {
    assert.equal(await link.getAttribute("target"), "_blank");
    assert.match(await link.getAttribute("href"), /^https:\/\/[a-z.]+\.(org|com)\//, "a link that leads nowhere");
  }
  const opened = context.waitForEvent("page", { timeout: 10000 });
  await page.getByText("history of the metronome").click();
  await opened;
  await h.eventually(() => context.outside.includes("https://en.wikipedia.org/wiki/Metronome"),
    () => `no tab asked for the link's page; outside requests: ${JSON.stringify(context.outside)}`);
  assert.ok(page.url().startsWith(server.origin), "the link navigated tarn's page away");
  await h.eventually(() => server.stderr.includes("ui: open https://en.wikipedia.org/wiki/Metronome"),
    "the program was not told of the link");
  await context.close();
});

test("each tab in light and dark", async () => {
  for (const scheme of ["light", "dark"]) {
    const { context, page } = await openPage(scheme);
    const { byId, settled, expectShown } = helpers(page);
    const background = await page.evaluate(() => getComputedStyle(document.querySelector(".app")).backgroundColor);
    assert.equal(background, scheme === "dark" ? "rgb(0, 0, 0)" : "rgb(255, 255, 255)", `the page is not drawn ${scheme}`);
    for (const tab of ["practice", "history", "thanks"]) {
      await byId(`${tab}_tab`).click();
      await h.eventually(async () => (await byId(`${tab}_tab`).getAttribute("aria-selected")) === "true", `the ${tab} tab is not selected`);
      await expectShown(page.locator(".tab-content .nav-stack"), `the ${tab} tab's content`);
      await settled();
      await h.screenshot(page, `app-${tab}-${scheme}`);
    }
    assert.deepEqual(page.problems, [], `the page reported problems in ${scheme}`);
    await context.close();
  }
});
