// Tarn's page: draws the program's view tree (docs/ui-snapshot.md) and sends the user's actions back.
//
// The program streams the tree over server-sent events (/api/stream): the whole snapshot first,
// then patches that replace the subtrees that changed (the objects of the rest stay the same, so
// drawing skips them). The tree is drawn by key: a node whose key was drawn before keeps its DOM
// element, so focus, the caret, scroll positions and open menus survive every update. Events go out one at a time, in order, as POSTs
// to /api/event; the answer names the version the program reached.
//
// Plain JavaScript, no build step and no library: the program serves this file as it is.
"use strict";

(() => {
  const LONG_PRESS_MS = 500;
  const MOVE_CANCELS_PRESS_PX = 10;
  const SWIPE_REVEAL_PX = 40;

  // Drawn nodes by key: {el, node}. Replaced wholesale by each render.
  let drawn = new Map();
  // State the page keeps per key that is not in the snapshot: sheet detents, scroll offsets of
  // content that went off screen, deletable rows opened by a swipe.
  const local = new Map();
  const localOf = (key) => {
    let state = local.get(key);
    if (!state) local.set(key, (state = {}));
    return state;
  };

  let version = 0;
  let renderedVersion = 0;
  let root = null;
  // The phone-width column: the tree, and above it the layer of sheets and alerts.
  const app = document.getElementById("app");
  const rootHolder = document.createElement("div");
  rootHolder.className = "root";
  const overlays = document.createElement("div");
  overlays.className = "overlays";
  app.replaceChildren(rootHolder, overlays);

  // ---------------------------------------------------------------- events to the program

  const outbox = [];
  let sending = false;
  const waiters = [];  // {version, resolve}
  const textInFlight = new Map();  // key -> count of setText events not yet answered
  const heldBack = new Set();  // fields whose text was not drawn while their edits were in flight
  const forced = new Set();  // keys the next pass draws even when unchanged

  function send(key, action, value = null) {
    return new Promise((resolve) => {
      if (action === "setText") textInFlight.set(key, (textInFlight.get(key) || 0) + 1);
      outbox.push({ event: { version, key, action, value }, resolve });
      pump();
    });
  }

  async function pump() {
    if (sending) return;
    sending = true;
    while (outbox.length) {
      const { event, resolve } = outbox.shift();
      let reached = null;
      try {
        const response = await fetch("/api/event", {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          body: JSON.stringify(event),
          credentials: "same-origin",
        });
        const answer = await response.json().catch(() => ({}));
        if (response.ok) reached = answer.version;
        else console.warn("tarn: event refused:", response.status, answer.error);
      } catch (error) {
        console.warn("tarn: event not sent:", error);
      }
      if (event.action === "setText") {
        const left = (textInFlight.get(event.key) || 1) - 1;
        if (left) textInFlight.set(event.key, left);
        else textInFlight.delete(event.key);
      }
      resolve(reached);
      if (reached !== null) tarn.lastEventVersion = reached;
    }
    sending = false;
    // Texts that were held back while their edits were in flight are drawn now.
    if (root && renderedVersion && heldBack.size) {
      for (const key of heldBack) {
        for (let k = key; k; k = parentKey.get(k)) forced.add(k);
      }
      heldBack.clear();
      render(root);
      forced.clear();
    }
  }

  function tellColorScheme() {
    const scheme = matchMedia("(prefers-color-scheme: dark)").matches ? "dark" : "light";
    fetch("/api/scheme", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ scheme }),
      credentials: "same-origin",
    }).catch(() => {});
  }

  // ---------------------------------------------------------------- helpers

  const accepts = (node, action) => node.actions.includes(action);
  const kids = (node, ...kinds) => node.children.filter((c) => kinds.includes(c.kind));
  // Children drawn in the node's own flow: attachments are drawn where they belong instead.
  const ATTACHED = new Set(["Sheet", "Alert", "SwipeActions"]);
  const flowChildren = (node) => node.children.filter((c) => !ATTACHED.has(c.kind));

  function element(tag, className) {
    const el = document.createElement(tag);
    if (className) el.className = className;
    return el;
  }

  function icon(name, extraClass) {
    const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
    svg.setAttribute("class", "icon" + (extraClass ? " " + extraClass : ""));
    svg.setAttribute("aria-hidden", "true");
    setIcon(svg, name);
    return svg;
  }

  function setIcon(svg, name) {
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

  const length = (n) => (n === "infinity" ? null : typeof n === "number" ? n + "px" : null);

  function setText(el, text) {
    if (el.textContent !== text) el.textContent = text;
  }

  function setAttr(el, name, value) {
    if (value === null || value === undefined || value === false) {
      if (el.hasAttribute(name)) el.removeAttribute(name);
    } else if (el.getAttribute(name) !== String(value)) {
      el.setAttribute(name, value === true ? "" : String(value));
    }
  }

  // Places `els` as the children of `container`, in order, moving only what is out of place.
  // Elements of the container that are not in `els` are removed.
  function placeChildren(container, els) {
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

  // ---------------------------------------------------------------- gestures

  // Tap and long press on one element: a pointer held LONG_PRESS_MS fires the long press and
  // swallows the click that follows; a pointer that moves cancels it. A right click or the
  // context-menu key also long-presses, so desktops reach it without holding.
  function bindPress(el, getNode) {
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

  // ---------------------------------------------------------------- common props

  const FONT_STYLES = new Set(["largeTitle", "title", "title2", "title3", "headline", "body", "callout",
    "subheadline", "footnote", "caption", "system"]);

  function applyCommon(el, node) {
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

  function cssColor(hex) {
    if (typeof hex !== "string" || !/^#[0-9A-Fa-f]{8}$/.test(hex)) return "";
    const n = (i) => parseInt(hex.slice(i, i + 2), 16);
    return `rgba(${n(1)}, ${n(3)}, ${n(5)}, ${(n(7) / 255).toFixed(3)})`;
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

  // ---------------------------------------------------------------- drawing

  // The render pass: `next` collects what this pass drew; elements of keys not drawn again are
  // dropped with the old map. Sheets and alerts are gathered for the overlay layer.
  let next = null;
  let presented = null;

  function draw(node, context) {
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
    if (node.kind === "Menu" && node.props.open) openMenus.push(node);
    for (const child of node.children) {
      if (child.kind === "Sheet" || child.kind === "Alert") presented.push(child);
      else retain(child);
    }
  }

  function drawAll(children, context) {
    return children.map((child) => draw(child, context));
  }

  // Draws `children` into `container` in order.
  function fill(container, children, context) {
    placeChildren(container, drawAll(children, context));
  }

  const stack = (direction) => ({
    create: () => element("div", "stack " + direction),
    update(el, node, context) {
      const p = node.props;
      el.style.gap = typeof p.spacing === "number" ? p.spacing + "px" : "";
      el.dataset.alignment = p.alignment || "center";
      fill(el, flowChildren(node), { ...context, axis: direction === "h" ? "row" : "column" });
    },
  });

  const KINDS = {
    VStack: stack("v"),
    HStack: stack("h"),
    ZStack: {
      create: () => element("div", "zstack"),
      update(el, node, context) {
        el.dataset.alignment = node.props.alignment || "center";
        fill(el, flowChildren(node), context);
      },
    },
    Group: {
      create: () => element("div", "group"),
      update(el, node, context) {
        const p = node.props;
        el.classList.toggle("boxed", !!(p.backgroundLayers || p.background || p.padding || p.frame || p.shadow || p.offset));
        fill(el, flowChildren(node), context);
      },
    },
    Spacer: {
      create: () => element("div", "spacer"),
      update(el, node) {
        const min = node.props.minLength;
        el.style.flexBasis = typeof min === "number" ? min + "px" : "";
      },
    },
    ScrollView: {
      create: () => element("div", "scroll"),
      update(el, node, context) {
        el.classList.toggle("horizontal", node.props.axis === "horizontal");
        el.classList.toggle("no-indicators", node.props.showsIndicators === false);
        fill(el, flowChildren(node), { ...context, axis: node.props.axis === "horizontal" ? "row" : "column" });
      },
    },
    Grid: {
      create: () => element("div", "grid"),
      update(el, node, context) {
        const p = node.props;
        const min = typeof p.minColumnWidth === "number" ? p.minColumnWidth : 80;
        el.style.gridTemplateColumns = p.columns ? `repeat(${p.columns}, minmax(0, 1fr))` : `repeat(auto-fill, minmax(${min}px, 1fr))`;
        el.style.rowGap = typeof p.rowSpacing === "number" ? p.rowSpacing + "px" : "";
        el.style.columnGap = typeof p.columnSpacing === "number" ? p.columnSpacing + "px" : "";
        fill(el, flowChildren(node), context);
      },
    },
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
        el.addEventListener("click", () => {
          const current = currentNode(el);
          const picker = el.__picker;
          if (!current) return;
          if (accepts(current, "tap")) send(current.key, "tap");
          else if (picker && accepts(picker, "select")) send(picker.key, "select", kids(picker, "Segment").findIndex((s) => s.key === current.key));
        });
        return el;
      },
      update(el, node, context) {
        el.__picker = context.picker;
        setText(el, node.text || "");
        el.setAttribute("aria-checked", node.props.selected ? "true" : "false");
        el.classList.toggle("selected", !!node.props.selected);
      },
    },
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
        const open = !!node.props.open;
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
        const entries = node.children.filter((c) => c.kind === "Button" || c.kind === "Menu");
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
        el.addEventListener("click", () => {
          const current = currentNode(el);
          const tabView = el.__tabView;
          if (!current) return;
          if (accepts(current, "tap")) send(current.key, "tap");
          else if (tabView && accepts(tabView, "select")) send(tabView.key, "select", kids(tabView, "Tab").findIndex((t) => t.key === current.key));
        });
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
        bindSheetDrag(el, grabber);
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
    Chart: {
      create: () => element("figure", "chart"),
      update(el, node) {
        const signature = JSON.stringify(node.props);
        if (el.__signature === signature) return;
        el.__signature = signature;
        drawChart(el, node.props);
      },
    },
    Unknown: {
      create: () => element("div", "stack v unknown"),
      update(el, node, context) {
        fill(el, flowChildren(node), context);
      },
    },
  };

  function currentNode(el) {
    const entry = drawn.get(el.__tarnKey);
    return entry && entry.el === el ? entry.node : null;
  }

  function textSpan(owner, text) {
    let span = owner.__textSpan;
    if (!span) owner.__textSpan = span = element("span", "text");
    setText(span, text);
    return span;
  }

  function drawRun(run, node) {
    if (run.image) return icon(run.image, "inline");
    let el;
    if (run.link) {
      el = element("a", "link");
      el.href = run.link;
      el.rel = "noopener noreferrer";
      el.addEventListener("click", (e) => {
        e.preventDefault();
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

  function drawMenuEntry(el, node) {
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

  // ---------------------------------------------------------------- text fields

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
    if (input.value !== text && textInFlight.has(node.key)) heldBack.add(node.key);
    if (input.value !== text && !textInFlight.has(node.key)) {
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

  // ---------------------------------------------------------------- rows and swipes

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
      bindSwipe(row, () => currentNode(el));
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
    if (revealed) requestAnimationFrame(() => row.style.setProperty("--reveal", -actions.offsetWidth + "px"));
    row.classList.toggle("no-separator", node.props.listRowSeparator === "hidden");
    row.style.backgroundColor = node.props.listRowBackground ? cssColor(node.props.listRowBackground) : "";
    row.dataset.rowKey = node.key;
    if (!row.classList.contains("dragging")) track.style.transform = "";
    return row;
  }

  function hasRowActions(node) {
    return kids(node, "SwipeActions").length > 0 || !!node.props.deletable;
  }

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
      if (revealed) row.style.setProperty("--reveal", -row.__parts.actions.offsetWidth + "px");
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

  function bindSwipe(row, getNode) {
    let start = null;
    let dx = 0;
    let dragging = false;
    row.addEventListener("pointerdown", (e) => {
      const node = getNode();
      if (!node || !hasRowActions(node) || e.button !== 0) return;
      start = { x: e.clientX, y: e.clientY, id: e.pointerId, revealed: isRevealed(node) };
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
      if (-dx > width * 0.6) fullSwipe(row, node);
      else if (-dx > SWIPE_REVEAL_PX) setRevealed(row, node, true);
      else setRevealed(row, node, false);
    };
    row.addEventListener("pointerup", end);
    row.addEventListener("pointercancel", end);
  }

  // ---------------------------------------------------------------- sheets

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

  function bindSheetDrag(el, grabber) {
    let startY = null;
    grabber.addEventListener("pointerdown", (e) => {
      startY = e.clientY;
      try {
        grabber.setPointerCapture(e.pointerId);
      } catch (_) {}
    });
    grabber.addEventListener("pointermove", (e) => {
      if (startY === null) return;
      el.__parts.panel.style.transform = `translateY(${Math.max(-40, e.clientY - startY)}px)`;
    });
    grabber.addEventListener("pointerup", (e) => {
      if (startY === null) return;
      const moved = e.clientY - startY;
      startY = null;
      el.__parts.panel.style.transform = "";
      const current = currentNode(el);
      if (!current || Math.abs(moved) < 30) return;
      grabber.addEventListener("click", (c) => c.stopImmediatePropagation(), { capture: true, once: true });
      const detents = sheetDetents(current);
      const state = localOf(current.key);
      if (moved > 0 && state.detent > 0) state.detent -= 1;
      else if (moved > 0) return dismiss(el);
      else state.detent = Math.min(detents.length - 1, state.detent + 1);
      showDetent(el, current);
    });
  }

  // ---------------------------------------------------------------- charts

  function drawChart(el, p) {
    const NS = "http://www.w3.org/2000/svg";
    const width = Math.max(el.clientWidth || 0, 320);
    const height = p.height || 240;
    const bars = p.bars || [];
    const rules = p.rules || [];
    const xMarks = (p.xAxis && !p.xAxis.hidden && p.xAxis.marks) || [];
    const yMarks = (p.yAxis && !p.yAxis.hidden && p.yAxis.marks) || [];
    const svg = document.createElementNS(NS, "svg");
    svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
    svg.setAttribute("class", "chart-svg");
    svg.setAttribute("role", "img");
    const add = (tag, attrs, text) => {
      const e = document.createElementNS(NS, tag);
      for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
      if (text !== undefined) e.textContent = text;
      svg.appendChild(e);
      return e;
    };
    const horizontal = p.orientation === "horizontal";
    // Horizontal bars: the marks with numbers are lengths (along x), the ones with names the rows.
    const valueMarks = horizontal ? [...xMarks, ...yMarks].filter((m) => typeof m.value === "number") : yMarks;
    const rowMarks = horizontal ? [...xMarks, ...yMarks].filter((m) => typeof m.value === "string") : [];
    const maxValue = Math.max(1, ...bars.map((b) => b.y || 0), ...rules.map((r) => r.y || 0), ...valueMarks.map((m) => m.value || 0));
    const left = horizontal ? 0 : 8;
    const right = yMarks.length && !horizontal ? 40 : 8;
    // A chart only a bar high (a row's gauge) has no room for margins.
    const pad = height < 40 ? 0 : 8;
    const top = pad;
    const bottom = (horizontal ? valueMarks.some((m) => m.label) : xMarks.length) ? 22 : pad;
    const plotW = width - left - right;
    const plotH = height - top - bottom;
    if (!horizontal) {
      const categories = [];
      for (const b of bars) if (!categories.includes(b.x)) categories.push(b.x);
      // Dates run from the oldest on the left to the newest on the right, in whatever order the
      // bars were given.
      if (p.dateUnit && categories.every((c) => typeof c === "number")) categories.sort((a, b) => a - b);
      const slot = plotW / Math.max(1, categories.length);
      const stacked = new Map();
      const yOf = (v) => top + plotH - (v / maxValue) * plotH;
      for (const m of yMarks) {
        if (m.grid) add("line", { x1: left, x2: left + plotW, y1: yOf(m.value), y2: yOf(m.value), class: "grid" });
        if (m.label) add("text", { x: left + plotW + 4, y: yOf(m.value) + 4, class: "axis-label" }, m.label);
      }
      for (const b of bars) {
        const i = categories.indexOf(b.x);
        const below = stacked.get(b.x) || 0;
        stacked.set(b.x, below + (b.y || 0));
        const h = ((b.y || 0) / maxValue) * plotH;
        add("rect", { x: left + i * slot + slot * 0.15, y: yOf(below + (b.y || 0)), width: slot * 0.7, height: Math.max(0, h), fill: cssColor(b.color) || "var(--tint)", "fill-opacity": b.opacity ?? 1, class: "bar" });
      }
      for (const m of xMarks) {
        let i = categories.indexOf(m.value);
        if (i < 0 && typeof m.value === "number") {
          // A date mark between bars: place it by its value on the span of the categories.
          const nums = categories.filter((c) => typeof c === "number");
          const lo = Math.min(...nums), hi = Math.max(...nums);
          i = hi > lo ? ((m.value - lo) / (hi - lo)) * (categories.length - 1) : 0;
        }
        const x = left + i * slot + (m.centered === false ? 0 : slot / 2);
        if (m.label) add("text", { x, y: height - 6, "text-anchor": "middle", class: "axis-label" }, m.label);
      }
      for (const r of rules) {
        const y = yOf(r.y || 0);
        add("line", { x1: left, x2: left + plotW, y1: y, y2: y, "stroke-width": r.lineWidth || 1, stroke: cssColor(r.color) || "currentColor", class: "rule" });
        if (r.annotation && r.annotation.text) add("text", { x: left + 4, y: y - 6, class: "annotation", fill: cssColor(r.annotation.color) || "currentColor" }, r.annotation.text);
      }
    } else {
      const rowH = plotH / Math.max(1, bars.length);
      for (const m of valueMarks) {
        const x = left + ((m.value || 0) / maxValue) * plotW;
        if (m.grid) add("line", { x1: x, x2: x, y1: top, y2: top + plotH, class: "grid" });
        // The outermost labels keep inside the chart.
        const anchor = x <= left + 1 ? "start" : x >= left + plotW - 1 ? "end" : "middle";
        if (m.label) add("text", { x, y: height - 6, "text-anchor": anchor, class: "axis-label" }, m.label);
      }
      bars.forEach((b, i) => {
        const w = ((b.y || 0) / maxValue) * plotW;
        add("rect", { x: left, y: top + i * rowH + rowH * 0.15, width: Math.max(0, w), height: Math.max(0, rowH * 0.7), fill: cssColor(b.color) || "var(--tint)", "fill-opacity": b.opacity ?? 1, class: "bar" });
        const mark = rowMarks.find((m) => m.value === b.x);
        if (mark && mark.label) add("text", { x: left + 4, y: top + i * rowH + rowH / 2 + 4, class: "axis-label row-label" }, mark.label);
      });
    }
    const caption = [p.yLabel, p.xLabel].filter(Boolean).join(" by ");
    if (caption) svg.setAttribute("aria-label", caption);
    el.replaceChildren(svg);
  }

  // ---------------------------------------------------------------- the render pass

  let openMenus = [];

  function render(tree) {
    root = tree;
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
    placeChildren(overlays, layers);
    document.body.classList.toggle("has-overlay", layers.length > 0);
    // Remember the scroll offsets of what leaves the page, for when its key comes back.
    for (const [key, entry] of drawn) {
      if (!next.has(key) && entry.el.scrollTop) localOf(key).scrollTop = entry.el.scrollTop;
    }
    drawn = next;
    next = null;
    placeMenus();
    // Local state of keys that are gone for good is kept: the program may show them again.
  }

  // An open menu hangs below its label, towards the side with room, and opens upwards when
  // there is more room above: it stays inside the column and scrolls when it is still too long.
  const MENU_MARGIN_PX = 8;
  function placeMenus() {
    const bounds = app.getBoundingClientRect();
    for (const popup of app.querySelectorAll(".menu.open:not(.submenu) > .menu-popup")) {
      const s = popup.style;
      s.left = s.right = s.top = s.bottom = s.maxHeight = "";
      const label = popup.parentElement.getBoundingClientRect();
      let box = popup.getBoundingClientRect();
      if (box.left < bounds.left + MENU_MARGIN_PX) {
        s.right = "auto";
        s.left = Math.min(0, bounds.right - MENU_MARGIN_PX - box.width - label.left) + "px";
      }
      const below = bounds.bottom - MENU_MARGIN_PX - label.bottom - 6;
      const above = label.top - bounds.top - MENU_MARGIN_PX - 6;
      box = popup.getBoundingClientRect();
      if (box.height > below && above > below) {
        s.top = "auto";
        s.bottom = "calc(100% + 6px)";
        s.maxHeight = above + "px";
      } else {
        s.maxHeight = Math.max(below, 120) + "px";
      }
    }
  }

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
    const sheets = overlays.querySelectorAll(".sheet-layer");
    if (sheets.length) dismiss(sheets[sheets.length - 1]);
  });

  // The tree's nodes by key and each node's parent's key, for patches.
  let nodeByKey = new Map();
  let parentKey = new Map();
  function index(tree) {
    nodeByKey = new Map();
    parentKey = new Map();
    const walk = (node, parent) => {
      nodeByKey.set(node.key, node);
      if (parent) parentKey.set(node.key, parent.key);
      for (const child of node.children) walk(child, node);
    };
    if (tree) walk(tree, null);
  }

  // Puts each replaced subtree in place. Its ancestors are copied, not changed, so every object
  // the patch did not touch still stands for an unchanged subtree. False when the patch does not
  // fit the tree the page has.
  function patched(patch) {
    if (!root || patch.base !== renderedVersion || !Array.isArray(patch.replace)) return null;
    let tree = root;
    const copies = new Map();
    for (const { key, node } of patch.replace) {
      if (!nodeByKey.has(key) || !node || node.key !== key) return null;
      let replacement = node;
      let childKey = key;
      for (;;) {
        const pk = parentKey.get(childKey);
        if (pk === undefined) {
          tree = replacement;
          break;
        }
        let copy = copies.get(pk);
        const isFirst = !copy;
        if (isFirst) {
          const parent = nodeByKey.get(pk);
          copy = { ...parent, children: parent.children.slice() };
          copies.set(pk, copy);
        }
        const at = copy.children.findIndex((c) => c.key === childKey);
        if (at < 0) return null;
        copy.children[at] = replacement;
        if (!isFirst) break;  // its ancestors already lead to the copy
        replacement = copy;
        childKey = pk;
      }
    }
    return { version: patch.version, root: tree };
  }

  async function applyPatch(patch) {
    const snapshot = patched(patch);
    if (snapshot) return apply(snapshot);
    // The page missed the patch's base: take the whole tree.
    const response = await fetch("/api/tree", { credentials: "same-origin" });
    if (response.ok) apply(await response.json());
  }

  function apply(snapshot) {
    if (!snapshot || typeof snapshot.version !== "number" || snapshot.version <= renderedVersion) return;
    version = snapshot.version;
    const started = performance.now();
    index(snapshot.root || null);
    render(snapshot.root || null);
    renderedVersion = snapshot.version;
    tarn.renderMs = performance.now() - started;
    tarn.version = renderedVersion;
    for (let i = waiters.length - 1; i >= 0; i--) {
      if (waiters[i].version <= renderedVersion) waiters.splice(i, 1)[0].resolve(renderedVersion);
    }
  }

  // What tests and measurements read of the page.
  const tarn = (window.tarnPage = {
    version: 0,
    lastEventVersion: 0,
    renderMs: 0,
    snapshotBytes: 0,
    connected: false,
    send,
    // The tree the page has drawn (after patches), to compare with the program's.
    tree: () => root,
    // Resolves once the page has drawn `v` or a later version.
    whenVersion(v) {
      if (renderedVersion >= v) return Promise.resolve(renderedVersion);
      return new Promise((resolve) => waiters.push({ version: v, resolve }));
    },
    // Resolves once every event sent so far is answered and the version it reached is drawn.
    async settled() {
      while (sending || outbox.length) await new Promise((r) => setTimeout(r, 5));
      return this.whenVersion(this.lastEventVersion);
    },
  });

  function connect() {
    const stream = new EventSource("/api/stream");
    stream.addEventListener("open", () => {
      tarn.connected = true;
      document.body.classList.remove("offline");
    });
    stream.addEventListener("snapshot", (e) => {
      tarn.snapshotBytes = e.data.length;
      try {
        apply(JSON.parse(e.data));
      } catch (error) {
        console.error("tarn: bad snapshot", error);
      }
    });
    stream.addEventListener("patch", (e) => {
      tarn.snapshotBytes = e.data.length;
      let patch = null;
      try {
        patch = JSON.parse(e.data);
      } catch (error) {
        console.error("tarn: bad patch", error);
        return;
      }
      applyPatch(patch);
    });
    stream.addEventListener("error", () => {
      tarn.connected = false;
      document.body.classList.add("offline");
      // A refused reconnection ends the stream for good: this launch of the program is over.
      if (stream.readyState === EventSource.CLOSED) document.body.classList.add("ended");
    });
  }

  async function start() {
    try {
      const sprite = await fetch("/icons.svg", { credentials: "same-origin" });
      if (sprite.ok) {
        const holder = element("div", "sprite");
        holder.setAttribute("aria-hidden", "true");
        holder.innerHTML = await sprite.text();
        document.body.prepend(holder);
      }
    } catch (_) {}
    tellColorScheme();
    matchMedia("(prefers-color-scheme: dark)").addEventListener("change", tellColorScheme);
    connect();
  }

  start();
})();
