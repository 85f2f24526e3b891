// Menus and what is presented over the screen: drop-down menus (their entries, submenus and
// placement inside the column), sheets with their detents and alerts with their fields and
// buttons, and the clicks and keys that close them (a click outside a menu, Escape).

import { accepts, element, flowChildren, icon, kids, placeChildren, setAttr, setIcon, setText, textSpan } from "./dom.js";
import { currentNode, localOf } from "./drawn.js";
import { bindPress, bindSheetDrag } from "./gestures.js";
import { send } from "./outbox.js";
import { afterPass, app, draw, fill, isMenuEntry, openMenus, overlayLayer, registerKinds } from "./render.js";

registerKinds({
  Menu: {
    create: () => {
      const el = element("div", "menu");
      const label = element("button", "menu-label");
      label.type = "button";
      label.setAttribute("aria-haspopup", "menu");
      bindPress(label, () => currentNode(el));
      const popup = element("div", "menu-popup");
      popup.setAttribute("role", "menu");
      el.append(label, popup);
      return el;
    },
    update(el, node, context) {
      const [label, popup] = el.children.length === 2 ? el.children : [el.querySelector(".menu-label"), el.querySelector(".menu-popup")];
      const entries = node.children.filter(isMenuEntry);
      // A menu without entries (bookmarks before the first, a stopwatch not started) shows
      // nothing: opened, it is closed again at once, so no empty popup hangs there and no tap
      // is spent on closing what cannot be seen.
      const open = !!node.props.open && entries.length > 0;
      if (node.props.open && !open && accepts(node, "dismiss")) send(node.key, "dismiss");
      el.classList.toggle("open", open);
      el.classList.toggle("submenu", !!context.inMenu);
      label.setAttribute("aria-expanded", open ? "true" : "false");
      setAttr(label, "data-testid", node.id);
      setAttr(label, "aria-label", node.label || node.props.title);
      setAttr(el, "data-testid", null);
      setAttr(el, "aria-label", null);
      const menuLabel = kids(node, "MenuLabel")[0];
      if (context.inMenu && (node.props.title || !menuLabel)) {
        // A submenu shows as an entry of its parent: its icon, title and a disclosure mark.
        drawMenuEntry(label, { ...node, props: { ...node.props, disclosure: true } });
      } else {
        placeChildren(label, menuLabel ? [draw(menuLabel, context)] : [textSpan(label, node.props.title || node.label || "")]);
      }
      fill(popup, entries, { ...context, inMenu: true, menu: node });
      popup.hidden = !open;
      if (open) openMenus.push(node);
    },
  },
  MenuLabel: {
    create: () => element("span", "menu-label-content"),
    update(el, node, context) {
      fill(el, flowChildren(node), { ...context, inMenu: false });
    },
  },
  Sheet: {
    create: (node) => {
      const el = element("div", "sheet-layer");
      const backdrop = element("div", "backdrop");
      const panel = element("div", "sheet");
      panel.setAttribute("role", "dialog");
      panel.setAttribute("aria-modal", "true");
      const grabber = element("button", "grabber");
      grabber.type = "button";
      grabber.setAttribute("aria-label", "Resize sheet");
      const content = element("div", "sheet-content");
      panel.append(grabber, content);
      el.append(backdrop, panel);
      el.__parts = { backdrop, panel, grabber, content };
      backdrop.addEventListener("click", () => dismiss(el));
      grabber.addEventListener("click", () => {
        const current = currentNode(el);
        if (!current) return;
        const detents = sheetDetents(current);
        const state = localOf(current.key);
        state.detent = ((state.detent || 0) + 1) % detents.length;
        showDetent(el, current);
      });
      // A drag down goes a detent smaller, or dismisses the smallest; a drag up goes larger.
      bindSheetDrag(panel, grabber, (moved) => {
        const current = currentNode(el);
        if (!current) return false;
        const detents = sheetDetents(current);
        const state = localOf(current.key);
        if (moved > 0 && state.detent > 0) {
          state.detent -= 1;
        } else if (moved > 0) {
          dismiss(el);
          return true;
        } else {
          state.detent = Math.min(detents.length - 1, state.detent + 1);
        }
        showDetent(el, current);
        return true;
      });
      return el;
    },
    update(el, node, context) {
      fill(el.__parts.content, flowChildren(node), { ...context, inSheet: true });
      showDetent(el, node);
    },
  },
  Alert: {
    create: () => {
      const el = element("div", "alert-layer");
      const box = element("div", "alert");
      box.setAttribute("role", "alertdialog");
      box.setAttribute("aria-modal", "true");
      const title = element("h2", "alert-title");
      const fields = element("div", "alert-fields");
      const buttons = element("div", "alert-buttons");
      box.append(title, fields, buttons);
      el.append(element("div", "backdrop"), box);
      el.__parts = { title, fields, buttons };
      box.addEventListener("keydown", (e) => {
        const current = currentNode(el);
        if (e.key === "Enter" && current && accepts(current, "confirm") && e.target.tagName !== "BUTTON") {
          e.preventDefault();
          send(current.key, "confirm");
        }
      });
      return el;
    },
    update(el, node, context) {
      const { title, fields, buttons } = el.__parts;
      setText(title, node.props.title || node.text || "");
      fill(fields, kids(node, "TextField"), context);
      fill(buttons, kids(node, "Button"), context);
      fields.hidden = !fields.children.length;
      buttons.classList.toggle("stacked", buttons.children.length > 2);
    },
  },
});

// A button or submenu drawn as an entry of a menu: its title, subtitle and icon, and a
// disclosure mark for a submenu.
export function drawMenuEntry(el, node) {
  el.classList.add("menu-entry");
  el.setAttribute("role", "menuitem");
  const p = node.props;
  let parts = el.__entry;
  if (!parts) {
    parts = el.__entry = { title: element("span", "entry-title"), subtitle: element("span", "entry-subtitle"), image: icon(null, "entry-icon"), text: element("span", "entry-text") };
    parts.text.append(parts.title, parts.subtitle);
  }
  setText(parts.title, p.title || node.text || node.label || "");
  setText(parts.subtitle, p.subtitle || "");
  parts.subtitle.hidden = !p.subtitle;
  setIcon(parts.image, p.systemImage);
  parts.image.style.visibility = p.systemImage ? "" : "hidden";
  const items = [parts.text, parts.image];
  if (p.disclosure) {
    if (!parts.chevron) parts.chevron = icon("page.disclosure", "disclosure");
    items.push(parts.chevron);
  }
  placeChildren(el, items);
}

function sheetDetents(node) {
  const d = Array.isArray(node.props.detents) && node.props.detents.length ? node.props.detents : ["large"];
  return d.filter((x) => x === "medium" || x === "large");
}

function showDetent(el, node) {
  const detents = sheetDetents(node);
  const state = localOf(node.key);
  if (!(state.detent < detents.length)) state.detent = 0;
  const detent = detents[state.detent] || "large";
  el.__parts.panel.dataset.detent = detent;
  el.__parts.grabber.hidden = detents.length < 2;
  el.__parts.grabber.setAttribute("aria-label", detent === "medium" ? "Expand sheet" : "Shrink sheet");
}

function dismiss(el) {
  const current = currentNode(el);
  if (current && accepts(current, "dismiss")) send(current.key, "dismiss");
}

// An open menu hangs below its label when it fits there, else above it when it fits there; a
// menu too long for either side hangs below and scrolls, unless the room above is more than
// twice the room below. Either way it stays inside the visible part of its screen (between the
// navigation bar and the tab or bottom bar) and never reaches under a bar.
const MENU_MARGIN_PX = 8;
const MENU_GAP_PX = 6;
function visibleBounds(popup) {
  const column = app.getBoundingClientRect();
  const screen = popup.closest(".screen");
  if (!screen) return column;
  const shown = screen.getBoundingClientRect();
  return {
    left: Math.max(shown.left, column.left),
    right: Math.min(shown.right, column.right),
    top: Math.max(shown.top, column.top),
    bottom: Math.min(shown.bottom, column.bottom),
  };
}
function placeMenus() {
  for (const popup of app.querySelectorAll(".menu.open:not(.submenu) > .menu-popup")) {
    const bounds = visibleBounds(popup);
    const s = popup.style;
    s.left = s.right = s.top = s.bottom = s.maxHeight = "";
    const label = popup.parentElement.getBoundingClientRect();
    let box = popup.getBoundingClientRect();
    if (box.left < bounds.left + MENU_MARGIN_PX) {
      s.right = "auto";
      s.left = Math.min(0, bounds.right - MENU_MARGIN_PX - box.width - label.left) + "px";
    }
    const below = Math.max(0, bounds.bottom - MENU_MARGIN_PX - label.bottom - MENU_GAP_PX);
    const above = Math.max(0, label.top - bounds.top - MENU_MARGIN_PX - MENU_GAP_PX);
    box = popup.getBoundingClientRect();
    const opensUp = box.height > below && (box.height <= above || above > 2 * below);
    if (opensUp) {
      s.top = "auto";
      s.bottom = `calc(100% + ${MENU_GAP_PX}px)`;
      s.maxHeight = above + "px";
    } else {
      s.maxHeight = below + "px";
    }
  }
}
afterPass(placeMenus);

// A click outside every open menu closes the innermost one; Escape does the same, or closes
// the top sheet.
// As on a phone, that click only closes the menu: it does not also reach what lies below.
let swallowsClick = false;
document.addEventListener("pointerdown", (e) => {
  if (!openMenus.length) return;
  const inside = e.target.closest && e.target.closest(".menu.open");
  if (inside) return;
  const menu = openMenus[0];
  if (accepts(menu, "dismiss")) send(menu.key, "dismiss");
  swallowsClick = true;
  e.preventDefault();
}, true);
document.addEventListener("click", (e) => {
  if (!swallowsClick) return;
  swallowsClick = false;
  e.stopPropagation();
  e.preventDefault();
}, true);
document.addEventListener("keydown", (e) => {
  if (e.key !== "Escape") return;
  if (openMenus.length) {
    const menu = openMenus[openMenus.length - 1];
    if (accepts(menu, "dismiss")) send(menu.key, "dismiss");
    return;
  }
  const sheets = overlayLayer.querySelectorAll(".sheet-layer");
  if (sheets.length) dismiss(sheets[sheets.length - 1]);
});
