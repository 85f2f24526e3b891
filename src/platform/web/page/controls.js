// The controls and fields: buttons (also as menu entries), toggles, segmented pickers and their
// segments, text fields and search fields. A field keeps what the user typed while its edits are
// on their way to the program, and takes the focus only when the program's wish changes.

import { accepts, cssColor, element, flowChildren, icon, kids, placeChildren, setAttr, setText, textSpan } from "./dom.js";
import { currentNode } from "./drawn.js";
import { bindChoice, bindPress } from "./gestures.js";
import { hasTextInFlight, heldBack, send } from "./outbox.js";
import { drawMenuEntry } from "./overlays.js";
import { fill, registerKinds } from "./render.js";

registerKinds({
  Button: {
    create: (node) => {
      const el = element("button", "button");
      el.type = "button";
      bindPress(el, () => currentNode(el));
      return el;
    },
    update(el, node, context) {
      el.classList.toggle("pressed", node.props.pressed === true);
      el.classList.toggle("has-long-press", accepts(node, "longPress"));
      if (context.inMenu) return drawMenuEntry(el, node);
      el.classList.remove("menu-entry");
      const content = flowChildren(node);
      if (!content.length && node.text) {
        placeChildren(el, [textSpan(el, node.text)]);
      } else {
        fill(el, content, context);
      }
    },
  },
  Toggle: {
    create: (node) => {
      const el = element("label", "toggle");
      const content = element("span", "toggle-label");
      const input = element("input", "switch");
      input.type = "checkbox";
      input.setAttribute("role", "switch");
      input.addEventListener("change", () => {
        const current = currentNode(el);
        if (current) send(current.key, "toggle", input.checked);
      });
      el.append(content, input);
      el.__content = content;
      el.__input = input;
      return el;
    },
    update(el, node, context) {
      const input = el.__input;
      input.checked = !!node.props.isOn;
      input.disabled = !!node.props.disabled;
      // A switch that is on shows the node's tint when it has one, else the system green.
      if (node.props.tint) input.style.setProperty("--switch-on", cssColor(node.props.tint));
      else input.style.removeProperty("--switch-on");
      setAttr(input, "aria-label", node.label || node.text);
      const content = flowChildren(node);
      if (!content.length && node.text) placeChildren(el.__content, [textSpan(el.__content, node.text)]);
      else fill(el.__content, content, context);
    },
  },
  TextField: {
    create: (node) => makeField(node, node.props.axis === "vertical" ? "textarea" : "input"),
    update(el, node, context, prev) {
      updateField(el, node, prev);
    },
  },
  SearchField: {
    create: (node) => {
      const el = element("label", "search");
      el.appendChild(icon("page.search", "search-icon"));
      const input = makeField(node, "input");
      input.type = "search";
      input.dataset.role = "search-input";
      el.appendChild(input);
      el.__input = input;
      return el;
    },
    update(el, node, context, prev) {
      updateField(el.__input, node, prev);
      el.__input.placeholder = node.props.prompt || "Search";
      // The field carries the identifier so tests and assistive tools find the input itself.
      setAttr(el.__input, "data-testid", node.id);
      setAttr(el, "data-testid", null);
      setAttr(el.__input, "aria-label", node.label || node.props.prompt || "Search");
    },
  },
  Picker: {
    create: () => {
      const el = element("div", "picker");
      el.setAttribute("role", "radiogroup");
      return el;
    },
    update(el, node, context) {
      el.classList.add("segmented");  // the only picker style the toolkit has
      setAttr(el, "aria-label", node.label || node.props.title);
      const segments = kids(node, "Segment");
      fill(el, segments, { ...context, picker: node });
    },
  },
  Segment: {
    create: (node) => {
      const el = element("button", "segment");
      el.type = "button";
      el.setAttribute("role", "radio");
      bindChoice(el, () => el.__picker, "Segment");
      return el;
    },
    update(el, node, context) {
      el.__picker = context.picker;
      setText(el, node.text || "");
      el.setAttribute("aria-checked", node.props.selected ? "true" : "false");
      el.classList.toggle("selected", !!node.props.selected);
    },
  },
});

function makeField(node, tag) {
  const input = element(tag, tag === "textarea" ? "field multiline" : "field");
  // A field that grows with its text starts one line high.
  if (tag === "textarea") input.rows = 1;
  input.addEventListener("input", () => {
    const current = fieldNode(input);
    if (current && accepts(current, "setText")) send(current.key, "setText", input.value);
  });
  input.addEventListener("focus", () => {
    const current = fieldNode(input);
    if (current && accepts(current, "focus") && !current.props.focused) send(current.key, "focus");
  });
  input.addEventListener("blur", () => {
    const current = fieldNode(input);
    if (current && accepts(current, "blur")) send(current.key, "blur");
  });
  input.addEventListener("keydown", (e) => {
    if (e.key !== "Enter" || e.isComposing) return;
    if (tag === "textarea" && e.shiftKey) return;
    const current = fieldNode(input);
    if (!current || !accepts(current, "submit")) return;
    e.preventDefault();
    e.stopPropagation();
    send(current.key, "submit");
  });
  return input;
}

// The field's node: the input's own (a text field), or that of the element around it (a search field).
function fieldNode(input) {
  return currentNode(input) || currentNode(input.closest("[data-key]"));
}

function updateField(input, node, prev) {
  const p = node.props;
  input.placeholder = p.placeholder || "";
  input.inputMode = { decimalPad: "decimal", numberPad: "numeric" }[p.keyboard] || "text";
  input.enterKeyHint = { done: "done", return: "enter", search: "search", go: "go" }[p.submitLabel] || "";
  input.disabled = !!p.disabled;
  setAttr(input, "autocomplete", "off");
  const text = node.text || "";
  // While edits of this field are on their way, the snapshot lags behind what the user typed:
  // keep the field as it is. Otherwise take the program's text, keeping the caret where it was.
  if (input.value !== text && hasTextInFlight(node.key)) heldBack.add(node.key);
  if (input.value !== text && !hasTextInFlight(node.key)) {
    const isFocused = document.activeElement === input;
    const caret = isFocused ? input.selectionStart : null;
    input.value = text;
    if (isFocused && caret !== null) {
      const at = Math.min(caret, text.length);
      input.setSelectionRange(at, at);
    }
  }
  // Focus follows the program only when its wish changes, so a snapshot from before the user's
  // own click does not pull the focus away again.
  const wasFocused = prev ? !!prev.props.focused : false;
  if (!!p.focused !== wasFocused || (!prev && p.focused)) {
    if (p.focused && document.activeElement !== input) requestAnimationFrame(() => input.focus());
    if (!p.focused && document.activeElement === input) input.blur();
  }
}
