// The props every kind shares, applied to a node's element on each pass: identifier and label,
// font, colours, padding, frame, offset, shadow, line limit, alignment, background layers, and
// the taps of content with a gesture of its own. Also which nodes grow along an axis as stacks do.

import { accepts, cssColor, element, length, setAttr } from "./dom.js";
import { currentNode } from "./drawn.js";
import { bindPress } from "./gestures.js";

const FONT_STYLES = new Set(["largeTitle", "title", "title2", "title3", "headline", "body", "callout",
  "subheadline", "footnote", "caption", "system"]);

export function applyCommon(el, node) {
  const p = node.props;
  setAttr(el, "data-testid", node.id);
  setAttr(el, "aria-label", node.label);
  el.dataset.key = node.key;
  el.dataset.kind = node.kind;
  const s = el.style;

  const font = p.font;
  const fontClass = font && FONT_STYLES.has(font.style) ? "font-" + font.style : "";
  if (el.dataset.font !== fontClass) {
    if (el.dataset.font) el.classList.remove(el.dataset.font);
    if (fontClass) el.classList.add(fontClass);
    el.dataset.font = fontClass;
  }
  s.fontSize = font && font.size ? font.size + "px" : "";
  s.fontWeight = font && font.weight ? { regular: 400, medium: 500, semibold: 600, bold: 700, heavy: 800 }[font.weight] : "";
  s.fontFamily = font && font.design === "monospaced" ? "var(--font-mono)" : font && font.design === "rounded" ? "var(--font-rounded)" : "";
  s.fontVariantNumeric = font && font.monospacedDigit ? "tabular-nums" : "";

  s.color = p.foreground ? cssColor(p.foreground) : "";
  if (p.tint) s.setProperty("--tint", cssColor(p.tint));
  else s.removeProperty("--tint");
  s.backgroundColor = p.background ? cssColor(p.background) : "";
  s.opacity = typeof p.opacity === "number" ? String(p.opacity) : "";
  const pad = p.padding;
  s.padding = pad ? `${pad.top || 0}px ${pad.trailing || 0}px ${pad.bottom || 0}px ${pad.leading || 0}px` : "";
  // Padding goes around the node's frame, as `.frame(...).padding(...)` does.
  s.boxSizing = pad ? "content-box" : "";
  applyFrame(el, p.frame);
  // Content with a tap gesture of its own (a section header, a tool cell) takes taps and long
  // presses like a button; a control inside it still handles its own.
  if (TAPPABLE.has(node.kind) && (accepts(node, "tap") || accepts(node, "longPress")) && !el.__pressBound) {
    el.__pressBound = true;
    bindPress(el, () => currentNode(el));
  }
  el.classList.toggle("tappable", TAPPABLE.has(node.kind) && (accepts(node, "tap") || accepts(node, "longPress")));
  el.classList.toggle("grows-v", grows(node, "v"));
  el.classList.toggle("grows-h", grows(node, "h"));
  s.transform = p.offset ? `translate(${p.offset.x || 0}px, ${p.offset.y || 0}px)` : "";
  s.filter = p.shadow ? `drop-shadow(${p.shadow.x || 0}px ${p.shadow.y || 0}px ${p.shadow.radius || 0}px ${cssColor(p.shadow.color)})` : "";
  if (p.lineLimit) {
    s.setProperty("-webkit-line-clamp", String(p.lineLimit));
    el.classList.add("line-limit");
  } else if (el.classList.contains("line-limit")) {
    el.classList.remove("line-limit");
    s.removeProperty("-webkit-line-clamp");
  }
  el.classList.toggle("one-line", p.lineLimit === 1);
  s.textAlign = p.textAlignment ? { leading: "start", center: "center", trailing: "end" }[p.textAlignment] : "";
  el.classList.toggle("disabled", !!p.disabled);
  if ("disabled" in el) el.disabled = !!p.disabled;
  applyLayers(el, p.backgroundLayers);
}

// A stack holding something flexible along an axis (a spacer along its own axis, a frame
// with an unbounded maximum, a list, a vertical scroll view) is flexible along it too, as
// stacks are: it takes the room its parent offers instead of shrinking to its content.
const STACKS = new Set(["VStack", "HStack", "ZStack", "Group"]);
const TAPPABLE = new Set(["Text", "Image", "Label", "VStack", "HStack", "ZStack", "Group", "Grid", "Chart"]);
const growsCache = { v: new WeakMap(), h: new WeakMap() };
function grows(node, axis) {
  const cache = growsCache[axis];
  if (cache.has(node)) return cache.get(node);
  const f = (node.props && node.props.frame) || {};
  let result = (axis === "v" ? f.maxHeight : f.maxWidth) === "infinity";
  if (!result && axis === "v") result = node.kind === "List" || (node.kind === "ScrollView" && node.props.axis !== "horizontal");
  if (!result && STACKS.has(node.kind)) {
    const own = axis === "v" ? "VStack" : "HStack";
    result = (node.children || []).some((child) => (child.kind === "Spacer" ? node.kind === own : grows(child, axis)));
  }
  cache.set(node, result);
  return result;
}

function applyFrame(el, frame) {
  const s = el.style;
  const f = frame || {};
  s.width = length(f.width) || "";
  s.height = length(f.height) || "";
  s.minWidth = length(f.minWidth) || "";
  s.minHeight = length(f.minHeight) || "";
  s.maxWidth = length(f.maxWidth) || "";
  s.maxHeight = length(f.maxHeight) || "";
  // A fixed width is kept also where the parent would stretch its children.
  s.flex = typeof f.width === "number" ? "0 0 auto" : "";
  s.alignSelf = typeof f.width === "number" ? "center" : "";
  // An unbounded maximum takes the room the parent stack offers along that axis.
  el.classList.toggle("fill-width", f.maxWidth === "infinity");
  el.classList.toggle("fill-height", f.maxHeight === "infinity");
  const align = f.alignment || "";
  if (el.dataset.align !== align) {
    el.dataset.align = align;
  }
}

function applyLayers(el, layers) {
  let holder = el.querySelector(":scope > .layers");
  if (!layers || !layers.length) {
    if (holder) holder.remove();
    el.classList.remove("has-layers");
    return;
  }
  el.classList.add("has-layers");
  if (!holder) {
    holder = element("span", "layers");
    holder.setAttribute("aria-hidden", "true");
    el.prepend(holder);
  }
  while (holder.children.length > layers.length) holder.lastChild.remove();
  while (holder.children.length < layers.length) holder.appendChild(element("span", "layer"));
  layers.forEach((layer, i) => {
    const l = holder.children[i];
    l.className = "layer shape-" + (layer.shape || "rectangle") + (layer.square ? " square" : "");
    l.style.backgroundColor = cssColor(layer.fill);
    l.style.borderRadius = layer.shape === "roundedRectangle" ? (layer.cornerRadius || 0) + "px" : "";
    const sh = layer.shadow;
    l.style.boxShadow = sh ? `${sh.x || 0}px ${sh.y || 0}px ${sh.radius || 0}px ${cssColor(sh.color)}` : "";
  });
}
