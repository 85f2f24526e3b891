// End-to-end test of the practice screen in the real tarn, in headless Chromium at phone width
// (UI_TESTING: a fresh store and a 30 times faster practice clock, so a minute passes in about
// 2 s): no tap discards practice time, a rename closed in one step reaches the screen and the
// history, and the page keeps the display awake while the screen is shown. Light and dark
// screenshots of the screen and its sheets are kept as artifacts.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness.js");

let browser;
let server;

before(async () => {
  browser = await h.launchBrowser();
  server = await h.startTarn(process.env.TARN_EXECUTABLE, "practice-test", ["UI_TESTING"]);
});

after(async () => {
  if (browser) await browser.close();
  const exit = await h.stopTarn(server);
  assert.equal(exit && exit.code, 0, `tarn did not end cleanly: ${server && server.stderr}`);
});

const openPage = (colorScheme, initScript) => h.openPhonePage(browser, server.address, colorScheme, initScript);

// Runs in the page first: records the page's use of the screen wake lock in window.wakeLockLog
// (each request, and the release of each lock it got), and lets the test hide and show the page
// (window.setPageHidden). With `refuse`, every request is refused.
function watchWakeLock(refuse) {
  const log = (window.wakeLockLog = { requests: 0, releases: 0, held: 0 });
  let hidden = false;
  Object.defineProperty(document, "visibilityState", { get: () => (hidden ? "hidden" : "visible") });
  window.setPageHidden = (value) => {
    hidden = value;
    document.dispatchEvent(new Event("visibilitychange"));
  };
  const real = navigator.wakeLock;
  Object.defineProperty(navigator, "wakeLock", {
    value: {
      async request(type) {
        log.requests += 1;
        if (refuse || !real) throw new DOMException("not allowed here", "NotAllowedError");
        const lock = await real.request(type);
        log.held += 1;
        lock.addEventListener("release", () => {
          log.releases += 1;
          log.held -= 1;
        });
        return lock;
      },
    },
  });
}

const helpers = (page) => {
  const byId = (id) => page.locator(`[data-testid="${id}"]`);
  const byLabel = (label) => page.locator(`[aria-label="${label}"]`);
  const title = () => page.locator(".nav-title").first().textContent();
  const expectShown = (locator, what, ms = 5000) =>
    h.eventually(async () => (await locator.count()) > 0 && locator.first().isVisible(), `${what} is not shown`, ms);
  // Seconds of a clock text ("1:05", "01:05", "1:00:01"), or NaN.
  const seconds = (text) => {
    const match = /(?:(\d+):)?(\d+):(\d\d)/.exec(text || "");
    return match ? Number(match[1] || 0) * 3600 + Number(match[2]) * 60 + Number(match[3]) : NaN;
  };
  const shown = async (locator) => (await locator.textContent()) || "";
  const today = () => shown(byLabel("show exercise history"));
  // Waits until the history button's time of today reaches `atLeast` seconds; answers them.
  const expectToday = async (atLeast, what) => {
    let text = "";
    await h.eventually(async () => seconds((text = await today())) >= atLeast, () => `${what}: the button shows "${text}"`, 20000);
    return seconds(text);
  };
  // Taps the stopwatch and waits until it has counted a minute.
  const runStopwatchForAMinute = async () => {
    await byId("stopwatch").click();
    let text = "";
    await h.eventually(async () => seconds((text = await shown(byId("stopwatch")))) >= 60,
      () => `the stopwatch did not reach a minute; it shows "${text}"`, 20000);
  };
  // Shows the practice tab and, when it shows the list, opens the first item.
  const toPracticeScreen = async () => {
    await byId("practice_tab").click();
    await h.eventually(async () => (await byId("current_tempo_field").count()) > 0 || (await byId("ExerciseRow").count()) > 0,
      "the practice tab shows neither the practice screen nor the list", 10000);
    if ((await byId("current_tempo_field").count()) === 0) await page.locator('[data-testid="ExerciseRow"]:visible').first().click();
    await expectShown(byId("current_tempo_field"), "the practice screen", 10000);
  };
  return { byId, byLabel, title, expectShown, expectToday, runStopwatchForAMinute, toPracticeScreen };
};

test("a stopwatch run followed by a chosen timer counts, and a rename closed with Escape reaches the screen and the history", async () => {
  const { context, page } = await openPage("light");
  const { byId, byLabel, title, expectShown, expectToday, runStopwatchForAMinute, toPracticeScreen } = helpers(page);
  await toPracticeScreen();
  assert.equal(await title(), "Untitled practice");

  // A stopwatch run of a minute, then a 60-minute timer chosen over it (it would take two minutes to run out): the run is recorded.
  await runStopwatchForAMinute();
  await byId("timer").click();
  await expectShown(byLabel("60 minute timer"), "the timer menu");
  await byLabel("60 minute timer").click();
  const first = await expectToday(60, "the stopwatch's run was not recorded");
  await byId("timer").click();
  await expectShown(byLabel("cancel"), "the running timer's menu");
  await byLabel("cancel").click();

  // A rename typed into the settings sheet, which is then closed in one step with Escape.
  await byLabel("show exercise settings").click();
  await expectShown(byId("exercise_name_field"), "the settings sheet");
  await byId("exercise_name_field").fill("Etudes");
  await page.keyboard.press("Escape");
  await h.eventually(async () => (await page.locator(".sheet-layer").count()) === 0, "the sheet did not close");
  let shownTitle = "";
  await h.eventually(async () => (shownTitle = await title()) === "Etudes", () => `the screen's title is "${shownTitle}", not Etudes`);

  // A later run goes into the history under the new name, beside the earlier one.
  await runStopwatchForAMinute();
  await byId("stopwatch").click();  // a tap while it runs records it
  await expectToday(first + 60, "the second run was not recorded");
  await byId("history_tab").click();
  await expectShown(page.getByText("Etudes").first(), "the renamed item in History");
  assert.equal(await page.getByText("Untitled practice").count(), 0, "History still has runs under the old name");
  assert.deepEqual(page.problems, [], "the page reported problems");
  await context.close();
});

test("the practice screen with every tool, its menus and its sheets, in light and dark", async () => {
  for (const scheme of ["light", "dark"]) {
    const { context, page } = await openPage(scheme);
    const { byId, byLabel, expectShown, toPracticeScreen } = helpers(page);
    // Every event answered and drawn, and no sheet or menu still sliding in.
    const settled = async () => {
      await page.evaluate(() => window.tarnPage.settled());
      await h.eventually(() => page.evaluate(() => document.getAnimations().every((a) => a.playState !== "running")),
        "the page's animations do not end");
    };
    const background = (selector) => page.evaluate((s) => getComputedStyle(document.querySelector(s)).backgroundColor, selector);
    await toPracticeScreen();
    await byLabel("show exercise settings").click();
    await expectShown(byId("exercise_name_field"), "the settings sheet");
    if (scheme === "light") {
      // The tools are stored with the item, so the dark pass finds them on.
      for (const tool of ["thumbs_up_counter", "thumbs_down_counter", "quick_notes", "beat_patterns", "tap_tempo", "bookmarked_tempi"]) {
        await byId(tool).click();
        await h.eventually(() => byId(tool).locator("input").isChecked(), `the ${tool} switch is not on`);
      }
    } else {
      // A sheet stands raised above the black screen behind it.
      assert.notEqual(await background(".sheet"), await background(".nav-stack"), "the sheet has the screen's background");
    }
    await settled();
    await h.screenshot(page, `practice-settings-${scheme}`);
    await page.keyboard.press("Escape");
    await h.eventually(async () => (await page.locator(".sheet-layer").count()) === 0, "the settings sheet did not close");
    await expectShown(byId("bookmark_tool"), "the bookmark tool");
    await settled();
    await h.screenshot(page, `practice-screen-${scheme}`);

    // The long rhythm menu opens inside the screen, between the navigation bar and the tab bar,
    // its first entry in sight.
    await byLabel("beat patterns").click();
    const popup = page.locator(".menu.open > .menu-popup");
    await expectShown(popup, "the rhythm menu");
    await settled();
    const box = await popup.boundingBox();
    const bar = await page.locator(".nav-bar").first().boundingBox();
    const tabs = await page.locator(".tab-bar").boundingBox();
    assert.ok(box.y >= bar.y + bar.height && box.y + box.height <= tabs.y,
      `the rhythm menu (${JSON.stringify(box)}) reaches under the navigation bar (${JSON.stringify(bar)}) or the tab bar (${JSON.stringify(tabs)})`);
    const first = await popup.locator(".menu-entry").first().boundingBox();
    assert.ok(first.y >= box.y && first.y + first.height <= box.y + box.height, "the rhythm menu's first entry is hidden");
    await h.screenshot(page, `practice-rhythms-${scheme}`);
    await page.keyboard.press("Escape");
    await h.eventually(async () => (await popup.count()) === 0, "the rhythm menu did not close");

    if (scheme === "light") {
      // With no bookmarks, a long press on the bookmark tool opens nothing, and the next tap
      // elsewhere is not spent on closing it.
      await byId("bookmark_tool").click({ button: "right" });
      await settled();
      assert.equal(await page.locator(".menu.open").count(), 0, "an empty bookmarks menu is open");
      const tempo = Number(await byId("current_tempo_field").inputValue());
      await byId("plus button").click();
      await h.eventually(async () => Number(await byId("current_tempo_field").inputValue()) === tempo + 1,
        "the tap after the long press did not reach the plus button");
      await byId("minus button").click();
      await h.eventually(async () => Number(await byId("current_tempo_field").inputValue()) === tempo, "the minus button does nothing");
    }

    await byLabel("show exercise notes").click();
    await expectShown(page.locator(".sheet-layer"), "the notes sheet");
    await settled();
    await h.screenshot(page, `practice-notes-${scheme}`);
    await page.keyboard.press("Escape");
    await h.eventually(async () => (await page.locator(".sheet-layer").count()) === 0, "the notes sheet did not close");
    assert.deepEqual(page.problems, [], `the page reported problems in ${scheme}`);
    await context.close();
  }
});

test("the page keeps the display awake while the practice screen is shown", async () => {
  // A browser that refuses the lock: the screen works as ever, and nothing is reported.
  const refused = await openPage("light", `(${watchWakeLock})(true)`);
  const other = helpers(refused.page);
  await other.toPracticeScreen();
  await h.eventually(async () => (await refused.page.evaluate(() => window.wakeLockLog.requests)) === 1,
    "the page asked for no wake lock");
  const tempo = Number(await other.byId("current_tempo_field").inputValue());
  await other.byId("plus button").click();
  await h.eventually(async () => Number(await other.byId("current_tempo_field").inputValue()) === tempo + 1,
    "the plus button does nothing");
  assert.deepEqual(refused.page.problems, [], "a refused wake lock made the page report problems");
  await refused.context.close();

  const { context, page } = await openPage("light", watchWakeLock);
  const { byId, expectShown, toPracticeScreen } = helpers(page);
  let seen = {};
  const expectLog = (want, what) =>
    h.eventually(async () => {
      seen = await page.evaluate(() => ({ ...window.wakeLockLog }));
      return Object.entries(want).every(([name, value]) => seen[name] === value);
    }, () => `${what}: the wake lock's log is ${JSON.stringify(seen)}`);
  await toPracticeScreen();
  await expectLog({ requests: 1, held: 1 }, "the practice screen holds no wake lock");

  // Hidden, the page lets the display sleep; visible again, it asks anew.
  await page.evaluate(() => window.setPageHidden(true));
  await expectLog({ releases: 1, held: 0 }, "the hidden page keeps its wake lock");
  await page.evaluate(() => window.setPageHidden(false));
  await expectLog({ requests: 2, held: 1 }, "the page visible again asks for no wake lock");

  // Leaving the screen releases it.
  await byId("back_button").click();
  await expectShown(byId("sort_order_menu"), "the practice list");
  await expectLog({ requests: 2, releases: 2, held: 0 }, "the practice list keeps the wake lock");
  assert.deepEqual(page.problems, [], "the page reported problems");
  await context.close();
});
