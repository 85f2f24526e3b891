// The pointer gestures: tap, press and long press on one element, a choice among siblings, the
// swipe that reveals a row's actions and the drag of a sheet's grabber. Each tells what it
// recognised; what a swipe or a drag then does is the caller's.

import { accepts, kids } from "./dom.js";
import { currentNode } from "./drawn.js";
import { send } from "./outbox.js";

const LONG_PRESS_MS = 500;
const MOVE_CANCELS_PRESS_PX = 10;
const SWIPE_REVEAL_PX = 40;

// Tap and long press on one element: a pointer held LONG_PRESS_MS fires the long press and
// swallows the click that follows; a pointer that moves cancels it. A right click or the
// context-menu key also long-presses, so desktops reach it without holding.
export function bindPress(el, getNode) {
  let timer = null;
  let start = null;
  let longPressed = false;
  const cancel = () => {
    clearTimeout(timer);
    timer = null;
  };
  el.addEventListener("pointerdown", (e) => {
    const node = getNode();
    // The innermost element that takes taps has the press; those around it do not also start.
    if (!node || e.button !== 0 || e.tarnPressTaken) return;
    if (accepts(node, "tap") || accepts(node, "longPress")) e.tarnPressTaken = true;
    longPressed = false;
    start = { x: e.clientX, y: e.clientY };
    if (accepts(node, "press")) send(node.key, "press", true);
    if (accepts(node, "longPress")) {
      timer = setTimeout(() => {
        timer = null;
        longPressed = true;
        send(node.key, "longPress");
      }, LONG_PRESS_MS);
    }
  });
  el.addEventListener("pointermove", (e) => {
    if (timer && start && Math.hypot(e.clientX - start.x, e.clientY - start.y) > MOVE_CANCELS_PRESS_PX) cancel();
  });
  const release = () => {
    cancel();
    const node = getNode();
    if (start && node && accepts(node, "press")) send(node.key, "press", false);
    start = null;
  };
  el.addEventListener("pointerup", release);
  el.addEventListener("pointercancel", () => {
    release();
    longPressed = false;
  });
  el.addEventListener("pointerleave", () => {
    if (start) release();
  });
  el.addEventListener("contextmenu", (e) => {
    const node = getNode();
    if (!node || !accepts(node, "longPress") || e.tarnPressTaken) return;
    e.tarnPressTaken = true;
    e.preventDefault();
    // A touch held long also opens the context menu: the timer has run the long press then.
    if (longPressed) return;
    cancel();
    longPressed = true;
    send(node.key, "longPress");
  });
  el.addEventListener("click", (e) => {
    if (longPressed) {
      longPressed = false;
      e.stopPropagation();
      e.preventDefault();
      return;
    }
    const node = getNode();
    // A control that only reports being held (a menu's drawn button) leaves the tap to the
    // element around it, the menu it labels.
    if (node && !accepts(node, "tap") && !accepts(node, "longPress")) return;
    e.stopPropagation();
    if (!node || node.props.disabled) return;
    if (accepts(node, "tap")) send(node.key, "tap");
  });
}

// One choice among the `kind` children of an owner (a picker's segment, a tab view's tab): a
// click taps the choice when it takes taps, else selects its position on the owner.
export function bindChoice(el, getOwner, kind) {
  el.addEventListener("click", () => {
    const current = currentNode(el);
    const owner = getOwner();
    if (!current) return;
    if (accepts(current, "tap")) send(current.key, "tap");
    else if (owner && accepts(owner, "select")) send(owner.key, "select", kids(owner, kind).findIndex((c) => c.key === current.key));
  });
}

// Dragging a list row (its __parts: the track that moves and the actions it uncovers) to the
// left. `actions` says what the row's node has: has(node), isRevealed(node); and does:
// set(row, node, revealed) when the drag ends short, full(row, node) after a long one.
export function bindSwipe(row, getNode, actions) {
  let start = null;
  let dx = 0;
  let dragging = false;
  row.addEventListener("pointerdown", (e) => {
    const node = getNode();
    if (!node || !actions.has(node) || e.button !== 0) return;
    start = { x: e.clientX, y: e.clientY, id: e.pointerId, revealed: actions.isRevealed(node) };
    dx = 0;
    dragging = false;
  });
  row.addEventListener("pointermove", (e) => {
    if (!start || e.pointerId !== start.id) return;
    const moveX = e.clientX - start.x;
    const moveY = e.clientY - start.y;
    if (!dragging) {
      if (Math.abs(moveX) < 8 || Math.abs(moveX) < Math.abs(moveY)) return;
      dragging = true;
      row.classList.add("dragging");
      try {
        row.setPointerCapture(e.pointerId);
      } catch (_) {}
    }
    const base = start.revealed ? -row.__parts.actions.offsetWidth : 0;
    dx = Math.min(0, base + moveX);
    row.__parts.track.style.transform = `translateX(${dx}px)`;
  });
  const end = (e) => {
    if (!start) return;
    const wasDragging = dragging;
    start = null;
    dragging = false;
    row.classList.remove("dragging");
    row.__parts.track.style.transform = "";
    if (!wasDragging) return;
    // The click that ends a drag is not a tap on the row.
    row.addEventListener("click", (c) => { c.stopPropagation(); c.preventDefault(); }, { capture: true, once: true });
    const node = getNode();
    if (!node) return;
    const width = row.offsetWidth || 1;
    if (-dx > width * 0.6) actions.full(row, node);
    else if (-dx > SWIPE_REVEAL_PX) actions.set(row, node, true);
    else actions.set(row, node, false);
  };
  row.addEventListener("pointerup", end);
  row.addEventListener("pointercancel", end);
}

// Dragging a sheet's grabber moves its panel with the pointer; a drag of 30 px or more calls
// `dragged(moved)` (down is positive), which answers whether the sheet took it: the click that
// ends a drag it took does not also reach the grabber.
export function bindSheetDrag(panel, grabber, dragged) {
  let startY = null;
  grabber.addEventListener("pointerdown", (e) => {
    startY = e.clientY;
    try {
      grabber.setPointerCapture(e.pointerId);
    } catch (_) {}
  });
  grabber.addEventListener("pointermove", (e) => {
    if (startY === null) return;
    panel.style.transform = `translateY(${Math.max(-40, e.clientY - startY)}px)`;
  });
  grabber.addEventListener("pointerup", (e) => {
    if (startY === null) return;
    const moved = e.clientY - startY;
    startY = null;
    panel.style.transform = "";
    if (Math.abs(moved) < 30 || !dragged(moved)) return;
    grabber.addEventListener("click", (c) => c.stopImmediatePropagation(), { capture: true, once: true });
  });
}
