// The lists and rows: lists of sections (rows standing directly in a list get an implicit
// section), collapsible sections with their headers, and rows with their swipe actions or the
// Delete action of a deletable row, revealed by a swipe, the row's "more" button or a right click.

import { accepts, ATTACHED, cssColor, element, flowChildren, icon, kids, placeChildren } from "./dom.js";
import { currentNode, localOf } from "./drawn.js";
import { bindSwipe } from "./gestures.js";
import { send } from "./outbox.js";
import { draw, fill, registerKinds } from "./render.js";

registerKinds({
  List: {
    create: () => element("div", "list"),
    update(el, node, context) {
      el.dataset.style = node.props.style || "automatic";
      el.classList.toggle("clear", node.props.scrollContentBackground === "hidden");
      const parts = [];
      let loose = null;  // rows directly in the list are grouped into an implicit section
      for (const child of flowChildren(node)) {
        if (child.kind === "Section") {
          loose = null;
          parts.push(draw(child, context));
        } else {
          if (!loose) {
            loose = looseSection(el, parts.length);
            loose.__rows = [];
            parts.push(loose);
          }
          loose.__rows.push(drawRow(child, context));
        }
      }
      for (const part of parts) if (part.__rows) placeChildren(part.firstChild, part.__rows);
      placeChildren(el, parts);
    },
  },
  Section: {
    create: () => {
      const el = element("section", "section");
      const header = element("div", "section-header-slot");
      const rows = element("div", "rows");
      el.append(header, rows);
      return el;
    },
    update(el, node, context) {
      const [headerSlot, rowsEl] = el.children;
      const header = kids(node, "SectionHeader")[0];
      const collapsible = !!node.props.collapsible;
      const expanded = node.props.expanded !== false;
      el.classList.toggle("collapsed", collapsible && !expanded);
      const headerEls = header ? [draw(header, context)] : [];
      if (collapsible) {
        let toggle = headerSlot.__toggle;
        if (!toggle) {
          toggle = element("button", "section-toggle");
          toggle.type = "button";
          toggle.appendChild(icon("page.expand"));
          toggle.addEventListener("click", () => {
            const current = currentNode(el);
            if (current) send(current.key, "setExpanded", current.props.expanded === false);
          });
          headerSlot.__toggle = toggle;
        }
        toggle.setAttribute("aria-expanded", expanded ? "true" : "false");
        toggle.setAttribute("aria-label", expanded ? "Collapse section" : "Expand section");
        headerEls.push(toggle);
      }
      placeChildren(headerSlot, headerEls);
      const rows = node.children.filter((c) => c.kind !== "SectionHeader" && !ATTACHED.has(c.kind));
      placeChildren(rowsEl, rows.map((row) => drawRow(row, context)));
      rowsEl.hidden = rows.length === 0;
    },
  },
  SectionHeader: {
    create: () => element("div", "section-header"),
    update(el, node, context) {
      fill(el, flowChildren(node), context);
    },
  },
  SwipeActions: {
    create: () => element("div", "swipe-actions"),
    update(el, node, context) {
      fill(el, kids(node, "Button"), context);
    },
  },
});

// The implicit section that holds the rows standing directly in a list, before the
// list's `index`-th part: the one already drawn there is kept, so its rows keep their state.
function looseSection(listEl, index) {
  const drawn = Array.from(listEl.children).filter((child) => !child.classList.contains("layers"));
  const existing = drawn[index];
  if (existing && existing.classList.contains("loose-section")) return existing;
  const section = element("section", "section loose-section");
  section.appendChild(element("div", "rows"));
  return section;
}

// What a swipe does to a row, for the swipe gesture.
const ROW_ACTIONS = { has: hasRowActions, isRevealed, set: setRevealed, full: fullSwipe };

// A row of a list: the node's own element inside a wrapper that also holds its swipe actions
// (or a Delete action for a deletable row). Dragging the row to the left reveals them; a long
// drag runs the first one; on a desktop the row's "more" button and the right-click reveal them.
function drawRow(node, context) {
  const el = draw(node, context);
  let row = el.__row;
  if (!row) {
    row = element("div", "row");
    const track = element("div", "row-track");
    const actions = element("div", "row-actions");
    const more = element("button", "row-more");
    more.type = "button";
    more.setAttribute("aria-label", "Show actions");
    more.appendChild(icon("page.more"));
    track.appendChild(el);
    row.append(actions, track, more);
    row.__parts = { track, actions, more, content: el };
    el.__row = row;
    bindSwipe(row, () => currentNode(el), ROW_ACTIONS);
    more.addEventListener("click", (e) => {
      e.stopPropagation();
      const current = currentNode(el);
      if (current) setRevealed(row, current, !isRevealed(current));
    });
    row.addEventListener("contextmenu", (e) => {
      const current = currentNode(el);
      if (!current || accepts(current, "longPress") || !hasRowActions(current)) return;
      e.preventDefault();
      setRevealed(row, current, !isRevealed(current));
    });
  }
  const { track, actions, more } = row.__parts;
  if (track.firstChild !== el) track.replaceChildren(el);
  const swipe = kids(node, "SwipeActions")[0];
  const actionEls = [];
  if (swipe) actionEls.push(draw(swipe, context));
  else if (node.props.deletable) actionEls.push(deleteButton(row, node));
  placeChildren(actions, actionEls);
  const hasActions = actionEls.length > 0;
  more.hidden = !hasActions;
  row.classList.toggle("swipeable", hasActions);
  const revealed = hasActions && isRevealed(node);
  row.classList.toggle("revealed", revealed);
  if (revealed) requestAnimationFrame(() => row.style.setProperty("--actions-width", actions.offsetWidth + "px"));
  row.classList.toggle("no-separator", node.props.listRowSeparator === "hidden");
  row.style.backgroundColor = node.props.listRowBackground ? cssColor(node.props.listRowBackground) : "";
  row.dataset.rowKey = node.key;
  if (!row.classList.contains("dragging")) track.style.transform = "";
  return row;
}

function hasRowActions(node) {
  return kids(node, "SwipeActions").length > 0 || !!node.props.deletable;
}

// A row's swipe actions are revealed as the program says; a deletable row's Delete, as the page keeps it.
function isRevealed(node) {
  const swipe = kids(node, "SwipeActions")[0];
  if (swipe) return !!swipe.props.revealed;
  return !!localOf(node.key).deleteRevealed;
}

function setRevealed(row, node, revealed) {
  if (kids(node, "SwipeActions").length && accepts(node, "swipe")) {
    send(node.key, "swipe", revealed ? "reveal" : "close");
  } else if (node.props.deletable) {
    localOf(node.key).deleteRevealed = revealed;
    row.classList.toggle("revealed", revealed);
    if (revealed) row.style.setProperty("--actions-width", row.__parts.actions.offsetWidth + "px");
  }
}

function fullSwipe(row, node) {
  const swipe = kids(node, "SwipeActions")[0];
  if (swipe && accepts(node, "swipe") && swipe.props.allowsFullSwipe !== false) send(node.key, "swipe", "full");
  else if (!swipe && node.props.deletable && accepts(node, "delete")) send(node.key, "delete");
  else setRevealed(row, node, true);
}

function deleteButton(row, node) {
  let button = row.__delete;
  if (!button) {
    button = row.__delete = element("button", "button destructive row-delete");
    button.type = "button";
    button.append(icon("page.delete"), element("span", "text"));
    button.lastChild.textContent = "Delete";
    button.addEventListener("click", (e) => {
      e.stopPropagation();
      const current = currentNode(row.__parts.content);
      if (!current) return;
      localOf(current.key).deleteRevealed = false;
      send(current.key, "delete");
    });
  }
  button.dataset.testid = (node.id || "row") + "_delete";
  return button;
}
