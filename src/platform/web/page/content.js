// The content kinds: text (verbatim, or attributed runs with bold, italic, code, inline images
// and links), images from the icon sprite and labels (a title beside an image).

import { accepts, element, icon, setAttr, setIcon, setText } from "./dom.js";
import { send } from "./outbox.js";
import { registerKinds } from "./render.js";

registerKinds({
  Text: {
    create: () => element("span", "text"),
    update(el, node) {
      const runs = node.props.runs;
      if (!runs) {
        if (el.__runs) el.__runs = null;
        setText(el, node.text || "");
        return;
      }
      const signature = JSON.stringify(runs);
      if (el.__runs === signature) return;
      el.__runs = signature;
      el.replaceChildren(...runs.map((run) => drawRun(run, node)));
    },
  },
  Image: {
    create: (node) => {
      const el = element("span", "image");
      el.__icon = icon(node.props.systemName);
      el.appendChild(el.__icon);
      return el;
    },
    update(el, node) {
      setIcon(el.__icon, node.props.systemName);
      const v = node.props.variableValue;
      el.style.setProperty("--variable", typeof v === "number" ? String(v) : "1");
      el.classList.toggle("variable", typeof v === "number");
      // A resizable image fills its frame, keeping its aspect ratio.
      el.classList.toggle("resizable", node.props.resizable === true);
      if (!node.label) setAttr(el, "aria-hidden", "true");
      else setAttr(el, "role", "img");
    },
  },
  Label: {
    create: (node) => {
      const el = element("span", "label");
      el.__icon = icon(node.props.systemImage);
      el.__title = element("span", "label-title");
      el.append(el.__icon, el.__title);
      return el;
    },
    update(el, node) {
      setIcon(el.__icon, node.props.systemImage);
      setText(el.__title, node.text || "");
    },
  },
});

// One run of an attributed text. A link opens in a new browser tab, as a browser opens links,
// and its click is also told to the program; the page itself never goes away.
function drawRun(run, node) {
  if (run.image) return icon(run.image, "inline");
  let el;
  if (run.link) {
    el = element("a", "link");
    el.href = run.link;
    el.target = "_blank";
    el.rel = "noopener noreferrer";
    el.addEventListener("click", () => {
      if (accepts(node, "openLink")) send(node.key, "openLink", run.link);
    });
  } else {
    el = element(run.code ? "code" : "span");
  }
  el.textContent = run.text || "";
  if (run.bold) el.style.fontWeight = "600";
  if (run.italic) el.style.fontStyle = "italic";
  return el;
}
