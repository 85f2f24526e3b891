// Events to the program: POSTed to /api/event one at a time, in order, each carrying the version
// of the tree the user acted on; the answer names the version the program reached. Also keeps
// count of the text edits still on their way, so fields do not take back what the user typed.

const outbox = [];
let sending = false;
// The version of the last snapshot taken; events say which tree they answer.
let version = 0;
// The version the program reached with the last event it took.
export let lastEventVersion = 0;
const textInFlight = new Map();  // key -> count of setText events not yet answered
// Fields whose text was not drawn while their edits were in flight; drawn once the outbox drains.
export const heldBack = new Set();
let onDrained = () => {};

export function takeVersion(v) {
  version = v;
}

// `callback` runs each time the last event in the outbox has been answered.
export function whenDrained(callback) {
  onDrained = callback;
}

export const isSending = () => sending || outbox.length > 0;
export const hasTextInFlight = (key) => textInFlight.has(key);

// Resolves with the version the program reached, or null when the event was refused or lost.
export function send(key, action, value = null) {
  return new Promise((resolve) => {
    if (action === "setText") textInFlight.set(key, (textInFlight.get(key) || 0) + 1);
    outbox.push({ event: { version, key, action, value }, resolve });
    pump();
  });
}

async function pump() {
  if (sending) return;
  sending = true;
  while (outbox.length) {
    const { event, resolve } = outbox.shift();
    let reached = null;
    try {
      const response = await fetch("/api/event", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(event),
        credentials: "same-origin",
      });
      const answer = await response.json().catch(() => ({}));
      if (response.ok) reached = answer.version;
      else console.warn("tarn: event refused:", response.status, answer.error);
    } catch (error) {
      console.warn("tarn: event not sent:", error);
    }
    if (event.action === "setText") {
      const left = (textInFlight.get(event.key) || 1) - 1;
      if (left) textInFlight.set(event.key, left);
      else textInFlight.delete(event.key);
    }
    resolve(reached);
    if (reached !== null) lastEventVersion = reached;
  }
  sending = false;
  onDrained();
}

// Tells the program the system's colour scheme, so it resolves its colours for it.
export function tellColorScheme() {
  const scheme = matchMedia("(prefers-color-scheme: dark)").matches ? "dark" : "light";
  fetch("/api/scheme", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ scheme }),
    credentials: "same-origin",
  }).catch(() => {});
}
