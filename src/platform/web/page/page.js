// Tarn's page: draws the program's view tree (docs/ui-snapshot.md) and sends the user's actions
// back, in plain JavaScript modules served as they are (no build step, no library). This one starts
// the page (icon sprite, colour scheme, stream) and holds its test hook, window.tarnPage.

// The node kinds register themselves with the render pass as their modules load.
import "./layout.js";
import "./content.js";
import "./controls.js";
import "./lists.js";
import "./navigation.js";
import "./overlays.js";
import "./charts.js";
import "./wakelock.js";
import { connect, isConnected, renderMs, renderedVersion, snapshotBytes, tree, whenVersion } from "./connection.js";
import { element } from "./dom.js";
import { isSending, lastEventVersion, send, tellColorScheme } from "./outbox.js";

// What tests and measurements read of the page.
window.tarnPage = {
  get version() { return renderedVersion; },
  get lastEventVersion() { return lastEventVersion; },
  get renderMs() { return renderMs; },
  get snapshotBytes() { return snapshotBytes; },
  get connected() { return isConnected; },
  send,
  // The tree the page has drawn (after patches), to compare with the program's.
  tree,
  // Resolves once the page has drawn `v` or a later version.
  whenVersion,
  // Resolves once every event sent so far is answered and the version it reached is drawn.
  async settled() {
    while (isSending()) await new Promise((r) => setTimeout(r, 5));
    return this.whenVersion(this.lastEventVersion);
  },
};

async function start() {
  try {
    const sprite = await fetch("/icons.svg", { credentials: "same-origin" });
    if (sprite.ok) {
      const holder = element("div", "sprite");
      holder.setAttribute("aria-hidden", "true");
      holder.innerHTML = await sprite.text();
      document.body.prepend(holder);
    }
  } catch (_) {}
  tellColorScheme();
  matchMedia("(prefers-color-scheme: dark)").addEventListener("change", tellColorScheme);
  connect();
}

start();
