// The render pass: draws the tree into the phone-width column by key, so a drawn node keeps its
// element (focus, caret, scroll and open menus survive updates) and a subtree a patch left as it
// was is carried over untouched. Node kinds register how they are drawn; sheets and alerts go above.

import { applyCommon } from "./common.js";
import { placeChildren } from "./dom.js";
import { drawn, setDrawn, local, localOf } from "./drawn.js";

// The phone-width column: the tree, and above it the layer of sheets and alerts.
export const app = document.getElementById("app");
const rootHolder = document.createElement("div");
rootHolder.className = "root";
export const overlayLayer = document.createElement("div");
overlayLayer.className = "overlays";
app.replaceChildren(rootHolder, overlayLayer);

// Each kind: {create(node, context) -> element, update(el, node, context, prev)}. A kind the page
// does not know is drawn as "Unknown".
const KINDS = {};
export function registerKinds(kinds) {
  Object.assign(KINDS, kinds);
}

// What runs after every pass, when the page shows the new tree (placing open menus).
const afterPasses = [];
export function afterPass(callback) {
  afterPasses.push(callback);
}

// Keys the next pass draws even when unchanged.
export const forced = new Set();

// `next` collects what this pass drew; elements of keys not drawn again are dropped with the old
// map. Sheets and alerts are gathered for the overlay layer, open menus for their placement.
let next = null;
let presented = null;
export let openMenus = [];

export function draw(node, context) {
  const kind = KINDS[node.kind] || KINDS.Unknown;
  const old = drawn.get(node.key);
  // A patch keeps the objects of unchanged subtrees: such a subtree is already on the page as
  // it should be, so only the bookkeeping of the pass walks it.
  if (old && old.node === node && !forced.has(node.key) && !next.has(node.key)) {
    retain(node);
    return old.el;
  }
  let el;
  if (old && old.node.kind === node.kind && !next.has(node.key)) {
    el = old.el;
  } else {
    el = kind.create(node, context);
    el.__tarnKey = node.key;
    const saved = local.get(node.key);
    if (saved && saved.scrollTop) requestAnimationFrame(() => (el.scrollTop = saved.scrollTop));
  }
  const entry = { el, node, prev: old && old.el === el ? old.node : null };
  next.set(node.key, entry);
  applyCommon(el, node);
  kind.update(el, node, context, entry.prev);
  for (const child of node.children) {
    if (child.kind === "Sheet" || child.kind === "Alert") presented.push(child);
  }
  return el;
}

// Carries an unchanged subtree over into this pass: its elements, the sheets and alerts it
// presents, and its open menus.
function retain(node) {
  const entry = drawn.get(node.key);
  if (!entry || entry.node !== node) return;
  next.set(node.key, entry);
  if (node.kind === "Menu" && node.props.open && node.children.some(isMenuEntry)) openMenus.push(node);
  for (const child of node.children) {
    if (child.kind === "Sheet" || child.kind === "Alert") presented.push(child);
    else retain(child);
  }
}

// What a menu's popup lists: its buttons and submenus.
export const isMenuEntry = (child) => child.kind === "Button" || child.kind === "Menu";

export function drawAll(children, context) {
  return children.map((child) => draw(child, context));
}

// Draws `children` into `container` in order.
export function fill(container, children, context) {
  placeChildren(container, drawAll(children, context));
}

export function render(tree) {
  next = new Map();
  presented = [];
  openMenus = [];
  const context = { axis: "column" };
  const rootEl = tree ? draw(tree, context) : null;
  placeChildren(rootHolder, rootEl ? [rootEl] : []);
  // Sheets and alerts stack above everything, in the order they were found (outer first).
  const layers = [];
  for (const node of presented) {
    if (!next.has(node.key)) layers.push(draw(node, context));
  }
  placeChildren(overlayLayer, layers);
  document.body.classList.toggle("has-overlay", layers.length > 0);
  // Remember the scroll offsets of what leaves the page, for when its key comes back.
  for (const [key, entry] of drawn) {
    if (!next.has(key) && entry.el.scrollTop) localOf(key).scrollTop = entry.el.scrollTop;
  }
  setDrawn(next);
  next = null;
  for (const callback of afterPasses) callback();
  // Local state of keys that are gone for good is kept: the program may show them again.
}
