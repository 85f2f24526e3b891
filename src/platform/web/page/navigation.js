// Navigation and tabs: navigation stacks with their bar (back button, title, toolbar items in
// their placements, the search field) and bottom bar, navigation links, and tab views with their
// tab bar, where only the selected tab's content is drawn.

import { accepts, cssColor, element, flowChildren, icon, kids, placeChildren, setIcon, setText, textSpan } from "./dom.js";
import { currentNode } from "./drawn.js";
import { bindChoice, bindPress } from "./gestures.js";
import { send } from "./outbox.js";
import { draw, drawAll, fill, registerKinds } from "./render.js";

registerKinds({
  NavigationStack: {
    create: () => {
      const el = element("div", "nav-stack");
      const screen = element("div", "screen");
      el.__screen = screen;
      el.__bottom = element("div", "bottom-bar");
      return el;
    },
    update(el, node, context) {
      const bar = kids(node, "NavigationBar")[0];
      const screens = flowChildren(node).filter((c) => c.kind !== "NavigationBar");
      const inner = { ...context, stack: node, bottomItems: [] };
      const barEl = bar ? draw(bar, inner) : null;
      fill(el.__screen, screens, inner);
      const bottom = inner.bottomItems;
      placeChildren(el.__bottom, bottom);
      el.__bottom.hidden = bottom.length === 0;
      placeChildren(el, [barEl, el.__screen, el.__bottom].filter(Boolean));
      el.dataset.depth = String(node.props.depth || 0);
    },
  },
  NavigationBar: {
    create: () => {
      const el = element("header", "nav-bar");
      const row = element("div", "nav-row");
      const leading = element("div", "nav-leading");
      const title = element("div", "nav-title");
      const trailing = element("div", "nav-trailing");
      row.append(leading, title, trailing);
      const large = element("h1", "nav-large-title");
      const search = element("div", "nav-search");
      el.append(row, large, search);
      const back = element("button", "nav-back");
      back.type = "button";
      back.setAttribute("aria-label", "Back");
      back.dataset.testid = "back_button";
      back.append(icon("page.back"), element("span", "nav-back-text"));
      back.lastChild.textContent = "Back";
      back.addEventListener("click", () => {
        const current = currentNode(el);
        if (current && accepts(current, "back")) send(current.key, "back");
      });
      el.__parts = { row, leading, title, trailing, large, search, back };
      return el;
    },
    update(el, node, context) {
      const { leading, title, trailing, large, search, back } = el.__parts;
      const p = node.props;
      const depth = context.stack ? context.stack.props.depth || 0 : 0;
      const mode = p.titleDisplayMode === "inline" || p.titleDisplayMode === "large" ? p.titleDisplayMode : depth > 0 ? "inline" : "large";
      const items = kids(node, "ToolbarItem");
      const at = (...placements) => items.filter((i) => placements.includes(i.props.placement || "automatic"));
      const principal = at("principal");
      const lead = drawAll(at("topBarLeading"), context);
      placeChildren(leading, p.canGoBack ? [back, ...lead] : lead);
      placeChildren(trailing, drawAll(at("topBarTrailing", "automatic"), context));
      if (principal.length) placeChildren(title, drawAll(principal, context));
      else placeChildren(title, mode === "inline" && p.title ? [textSpan(title, p.title)] : []);
      setText(large, mode === "large" && p.title ? p.title : "");
      large.hidden = !(mode === "large" && p.title);
      const searchField = kids(node, "SearchField");
      placeChildren(search, drawAll(searchField, context));
      search.hidden = searchField.length === 0;
      // A bar with nothing to show in its row (a sheet's bare stack) takes no room.
      el.classList.toggle("bare", !p.title && !leading.firstChild && !title.firstChild && !trailing.firstChild);
      if (context.bottomItems) {
        context.bottomItems.push(...drawAll(at("bottomBar"), context));
        // Keyboard items show only while a text field has the focus (see the style sheet).
        for (const item of drawAll(at("keyboard"), context)) {
          item.classList.add("keyboard-item");
          context.bottomItems.push(item);
        }
      }
    },
  },
  NavigationLink: {
    create: () => {
      const el = element("button", "nav-link");
      el.type = "button";
      bindPress(el, () => currentNode(el));
      el.__content = element("span", "nav-link-content");
      el.__chevron = icon("page.disclosure", "disclosure");
      el.append(el.__content, el.__chevron);
      return el;
    },
    update(el, node, context) {
      fill(el.__content, flowChildren(node), context);
    },
  },
  ToolbarItem: {
    create: () => element("div", "toolbar-item"),
    update(el, node, context) {
      fill(el, flowChildren(node), context);
    },
  },
  TabView: {
    create: () => {
      const el = element("div", "tab-view");
      el.__content = element("main", "tab-content");
      el.__bar = element("nav", "tab-bar");
      el.__bar.setAttribute("role", "tablist");
      el.append(el.__content, el.__bar);
      return el;
    },
    update(el, node, context) {
      const tabs = kids(node, "Tab");
      placeChildren(el.__bar, drawAll(tabs, { ...context, tabView: node }));
      const selected = tabs.find((t) => t.props.selected) || tabs[node.props.selectedIndex || 0];
      // A tab's tint is its content's accent, as it is on the tab's own button.
      const tint = selected && selected.props.tint ? cssColor(selected.props.tint) : "";
      if (tint) el.__content.style.setProperty("--tint", tint);
      else el.__content.style.removeProperty("--tint");
      fill(el.__content, selected ? flowChildren(selected) : [], context);
    },
  },
  Tab: {
    create: () => {
      const el = element("button", "tab");
      el.type = "button";
      el.setAttribute("role", "tab");
      el.__icon = icon(null);
      el.__title = element("span", "tab-title");
      el.append(el.__icon, el.__title);
      bindChoice(el, () => el.__tabView, "Tab");
      return el;
    },
    update(el, node, context) {
      el.__tabView = context.tabView;
      setIcon(el.__icon, node.props.systemImage);
      setText(el.__title, node.text || "");
      el.setAttribute("aria-selected", node.props.selected ? "true" : "false");
      el.classList.toggle("selected", !!node.props.selected);
      // The tab's content is drawn by its TabView, not inside the tab button.
    },
  },
});
