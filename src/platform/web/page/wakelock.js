// Keeps the display awake while a drawn node asks for it with the prop "idleTimerDisabled" (the
// practice screen, while it is shown): the page holds a screen wake lock then, releases it when
// no drawn node asks any more or the page is hidden, and asks again when the page is visible once
// more (the browser itself drops the lock of a hidden page). Where the browser has no wake lock
// or refuses one, nothing else changes; it is asked again at the next change.

import { drawn } from "./drawn.js";
import { afterPass } from "./render.js";

let wanted = false;  // a drawn node asks for it
let held = null;  // the lock held
let pending = false;  // a request on its way

function asked() {
  for (const { node } of drawn.values()) {
    if (node.props && node.props.idleTimerDisabled === true) return true;
  }
  return false;
}

function sync() {
  const want = wanted && document.visibilityState === "visible";
  if (!want && held) {
    const lock = held;
    held = null;
    lock.release().catch(() => {});
  } else if (want && !held && !pending && navigator.wakeLock) {
    pending = true;
    navigator.wakeLock.request("screen").then(
      (lock) => {
        pending = false;
        held = lock;
        lock.addEventListener("release", () => {
          if (held === lock) held = null;
        });
        sync();  // the page may have stopped wanting it meanwhile
      },
      () => {
        pending = false;
      },
    );
  }
}

afterPass(() => {
  const now = asked();
  if (now === wanted) return;
  wanted = now;
  sync();
});
document.addEventListener("visibilitychange", sync);
