// Small helpers every part of the page shares: reading a node of the tree (its actions and
// children) and making or updating elements (icons from the sprite, text, attributes, children in
// order, the program's colours). They keep no state.

export const accepts = (node, action) => node.actions.includes(action);
export const kids = (node, ...kinds) => node.children.filter((c) => kinds.includes(c.kind));
// Children drawn in the node's own flow: attachments are drawn where they belong instead.
export const ATTACHED = new Set(["Sheet", "Alert", "SwipeActions"]);
export const flowChildren = (node) => node.children.filter((c) => !ATTACHED.has(c.kind));

export function element(tag, className) {
  const el = document.createElement(tag);
  if (className) el.className = className;
  return el;
}

export function icon(name, extraClass) {
  const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
  svg.setAttribute("class", "icon" + (extraClass ? " " + extraClass : ""));
  svg.setAttribute("aria-hidden", "true");
  setIcon(svg, name);
  return svg;
}

export function setIcon(svg, name) {
  if (svg.dataset.symbol === name) return;
  svg.dataset.symbol = name || "";
  svg.replaceChildren();
  const known = name && document.getElementById("sym-" + name);
  if (known) {
    svg.setAttribute("viewBox", known.getAttribute("viewBox") || "0 0 24 24");
    const use = document.createElementNS("http://www.w3.org/2000/svg", "use");
    use.setAttribute("href", "#sym-" + name);
    svg.appendChild(use);
    svg.classList.remove("unknown");
  } else {
    // An unknown symbol is an empty square of the same size.
    svg.setAttribute("viewBox", "0 0 24 24");
    svg.classList.add("unknown");
  }
}

export const length = (n) => (n === "infinity" ? null : typeof n === "number" ? n + "px" : null);

export function setText(el, text) {
  if (el.textContent !== text) el.textContent = text;
}

// The one text span `owner` keeps for a plain title, made on first use.
export function textSpan(owner, text) {
  let span = owner.__textSpan;
  if (!span) owner.__textSpan = span = element("span", "text");
  setText(span, text);
  return span;
}

export function setAttr(el, name, value) {
  if (value === null || value === undefined || value === false) {
    if (el.hasAttribute(name)) el.removeAttribute(name);
  } else if (el.getAttribute(name) !== String(value)) {
    el.setAttribute(name, value === true ? "" : String(value));
  }
}

// Places `els` as the children of `container`, in order, moving only what is out of place.
// Elements of the container that are not in `els` are removed.
export function placeChildren(container, els) {
  let cursor = container.firstChild;
  // The background layers of a node (applyLayers) stay its first child.
  if (cursor && cursor.classList && cursor.classList.contains("layers")) cursor = cursor.nextSibling;
  for (const el of els) {
    if (el === cursor) {
      cursor = cursor.nextSibling;
    } else {
      container.insertBefore(el, cursor);
    }
  }
  while (cursor) {
    const next = cursor.nextSibling;
    container.removeChild(cursor);
    cursor = next;
  }
}

// A colour of the program ("#RRGGBBAA") as CSS; "" for anything else.
export function cssColor(hex) {
  if (typeof hex !== "string" || !/^#[0-9A-Fa-f]{8}$/.test(hex)) return "";
  const n = (i) => parseInt(hex.slice(i, i + 2), 16);
  return `rgba(${n(1)}, ${n(3)}, ${n(5)}, ${(n(7) / 255).toFixed(3)})`;
}
