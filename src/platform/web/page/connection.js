// The connection to the program: its tree streamed over server-sent events (/api/stream), the
// whole snapshot first, then patches of the subtrees that changed; each version taken is drawn
// once, in order, and a patch that does not fit the tree the page has is answered by fetching the whole.

import { heldBack, takeVersion, whenDrained } from "./outbox.js";
import { index, parentOf, patched } from "./patch.js";
import { forced, render } from "./render.js";

let root = null;
// The version drawn last, and what the page's test hook reads of it.
export let renderedVersion = 0;
export let renderMs = 0;
export let snapshotBytes = 0;
export let isConnected = false;
const waiters = [];  // {version, resolve}

// The tree the page has drawn (after patches).
export const tree = () => root;

// Resolves once the page has drawn `v` or a later version.
export function whenVersion(v) {
  if (renderedVersion >= v) return Promise.resolve(renderedVersion);
  return new Promise((resolve) => waiters.push({ version: v, resolve }));
}

// Texts that were held back while their edits were in flight are drawn once the outbox drains.
whenDrained(() => {
  if (root && renderedVersion && heldBack.size) {
    for (const key of heldBack) {
      for (let k = key; k; k = parentOf(k)) forced.add(k);
    }
    heldBack.clear();
    render(root);
    forced.clear();
  }
});

async function applyPatch(patch) {
  const snapshot = patched(root, renderedVersion, patch);
  if (snapshot) return apply(snapshot);
  // The page missed the patch's base: take the whole tree.
  const response = await fetch("/api/tree", { credentials: "same-origin" });
  if (response.ok) apply(await response.json());
}

function apply(snapshot) {
  if (!snapshot || typeof snapshot.version !== "number" || snapshot.version <= renderedVersion) return;
  takeVersion(snapshot.version);
  const started = performance.now();
  if (snapshot.reindex) snapshot.reindex();
  else index(snapshot.root || null);
  root = snapshot.root || null;
  render(root);
  renderedVersion = snapshot.version;
  renderMs = performance.now() - started;
  for (let i = waiters.length - 1; i >= 0; i--) {
    if (waiters[i].version <= renderedVersion) waiters.splice(i, 1)[0].resolve(renderedVersion);
  }
}

export function connect() {
  const stream = new EventSource("/api/stream");
  stream.addEventListener("open", () => {
    isConnected = true;
    document.body.classList.remove("offline");
  });
  stream.addEventListener("snapshot", (e) => {
    snapshotBytes = e.data.length;
    try {
      apply(JSON.parse(e.data));
    } catch (error) {
      console.error("tarn: bad snapshot", error);
    }
  });
  stream.addEventListener("patch", (e) => {
    snapshotBytes = e.data.length;
    let patch = null;
    try {
      patch = JSON.parse(e.data);
    } catch (error) {
      console.error("tarn: bad patch", error);
      return;
    }
    applyPatch(patch);
  });
  // A newer page of this launch took the stream (the program keeps only the newest few): this
  // one stops for good, so that the pages do not take the stream from each other in turn.
  stream.addEventListener("replaced", () => {
    stream.close();
    isConnected = false;
    document.body.classList.remove("offline");
    document.body.classList.add("replaced");
  });
  stream.addEventListener("error", () => {
    isConnected = false;
    document.body.classList.add("offline");
    // A refused reconnection ends the stream for good: this launch of the program is over.
    if (stream.readyState === EventSource.CLOSED) document.body.classList.add("ended");
  });
}
