// End-to-end test of tarn itself in headless Chromium: a musician's main road through the real
// program (UI_TESTING: a fresh store and a 30 times faster practice clock, so a 1-minute timer
// runs out in about 2 s), then light and dark screenshots of each tab, kept as artifacts.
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

// A page on tarn in `colorScheme`, collecting what it throws and every console error (a failed
// request included).
async function openPage(colorScheme) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, colorScheme });
  const page = await context.newPage();
  page.problems = [];
  page.on("pageerror", (error) => page.problems.push(`threw: ${error.message}`));
  page.on("console", (message) => {
    if (message.type() === "error") page.problems.push(`console: ${message.text()}`);
  });
  await page.goto(server.address);
  await page.waitForFunction(() => window.tarnPage && window.tarnPage.version > 0, null, { timeout: 10000 });
  return { context, page };
}

const helpers = (page) => {
  const byId = (id) => page.locator(`[data-testid="${id}"]`);
  const settled = () => h.withTimeout(page.evaluate(() => window.tarnPage.settled()), 10000, "the page never settled");
  const title = () => page.locator(".nav-title").first().textContent();
  const expectShown = (locator, what, ms = 5000) =>
    h.eventually(async () => (await locator.count()) > 0 && locator.first().isVisible(), `${what} is not shown`, ms);
  return { byId, settled, title, expectShown };
};

test("the main road: open the item, add another, run a timer, see the session in the log and in History", async () => {
  const { context, page } = await openPage("light");
  const { byId, settled, title, expectShown } = helpers(page);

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

  // The session is in today's log above the items.
  await byId("back_button").click();
  const logged = page.locator(".section", { hasText: "Scales" }).first();
  await expectShown(logged, "today's log");
  assert.match(await logged.locator(".section-header").first().textContent(), /1M/i);
  assert.match(await logged.textContent(), /01:00/);
  await h.screenshot(page, "app-list-after-session");

  // And its minute is in the History tab.
  await byId("history_tab").click();
  await expectShown(page.getByText("1 minute"), "the minute in History");
  await expectShown(page.getByText("Scales"), "the most practised item in History");
  await settled();
  assert.deepEqual(page.problems, [], "the page reported problems");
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
