// Charts: bars (vertical by category or date, stacked where they share one; or horizontal rows),
// rules with annotations and the marks of both axes, drawn as one SVG at the chart's laid-out
// width. A chart is drawn once it is in the page and has a width, and again whenever its props
// or its width change (one ResizeObserver watches every chart), so its first picture already
// fills its box: the observer's callback runs after layout and before the page is painted.
//
// Labels are measured as drawn: the minutes axis takes the room its widest label needs, every
// label is kept inside the chart, and an axis whose labels would touch keeps every second,
// third, ... one instead. A row's label drawn over its bar takes the colour that reads on that
// bar (a contrast of at least 4.5:1), and the page's label colour where it runs past the bar.

import { cssColor, element } from "./dom.js";
import { registerKinds } from "./render.js";

const NS = "http://www.w3.org/2000/svg";
// The least room between two labels of one axis.
const LABEL_GAP_PX = 4;
const MINIMUM_CONTRAST = 4.5;

const resizes = new ResizeObserver((entries) => {
  for (const entry of entries) redraw(entry.target);
});

registerKinds({
  Chart: {
    create: () => {
      const el = element("figure", "chart");
      resizes.observe(el);
      return el;
    },
    update(el, node) {
      el.__props = node.props;
      redraw(el);
    },
  },
});

// Draws `el` at its current width unless that picture is drawn already. A chart not laid out
// yet (not in the page, or hidden) waits for the observer.
function redraw(el) {
  const props = el.__props;
  const width = el.clientWidth;
  if (!props || !el.isConnected || width <= 0) return;
  const signature = JSON.stringify(props);
  if (el.__signature === signature && el.__width === width) return;
  el.__signature = signature;
  el.__width = width;
  drawChart(el, props, width);
}

let clipCount = 0;

function drawChart(el, p, width) {
  const height = p.height || 240;
  const bars = p.bars || [];
  const rules = p.rules || [];
  const xMarks = (p.xAxis && !p.xAxis.hidden && p.xAxis.marks) || [];
  const yMarks = (p.yAxis && !p.yAxis.hidden && p.yAxis.marks) || [];
  const svg = document.createElementNS(NS, "svg");
  svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
  svg.setAttribute("class", "chart-svg");
  svg.setAttribute("role", "img");
  const caption = [p.yLabel, p.xLabel].filter(Boolean).join(" by ");
  if (caption) svg.setAttribute("aria-label", caption);
  // In the page from the start, so that labels can be measured as they are added.
  el.replaceChildren(svg);
  const add = (tag, attrs, text, parent = svg) => {
    const e = document.createElementNS(NS, tag);
    for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
    if (text !== undefined) e.textContent = text;
    parent.appendChild(e);
    return e;
  };
  const horizontal = p.orientation === "horizontal";
  // Horizontal bars: the marks with numbers are lengths (along x), the ones with names the rows.
  const valueMarks = horizontal ? [...xMarks, ...yMarks].filter((m) => typeof m.value === "number") : yMarks;
  const rowMarks = horizontal ? [...xMarks, ...yMarks].filter((m) => typeof m.value === "string") : [];
  const maxValue = Math.max(1, ...bars.map((b) => b.y || 0), ...rules.map((r) => r.y || 0), ...valueMarks.map((m) => m.value || 0));
  // A chart only a bar high (a row's gauge) has no room for margins.
  const pad = height < 40 ? 0 : 8;
  const left = horizontal ? 0 : pad;
  const top = pad;
  const bottom = (horizontal ? valueMarks.some((m) => m.label) : xMarks.some((m) => m.label)) ? 22 : pad;
  const plotH = height - top - bottom;
  if (!horizontal) {
    // The minutes labels stand right of the plot, in the room the widest of them needs.
    const yLabels = yMarks.filter((m) => m.label).map((m) => ({ mark: m, el: add("text", { x: 0, y: 0, class: "axis-label" }, m.label) }));
    const widest = Math.max(0, ...yLabels.map((l) => l.el.getComputedTextLength()));
    const right = yLabels.length ? widest + 8 : pad;
    const plotW = width - left - right;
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
    }
    for (const { mark, el: label } of yLabels) {
      label.setAttribute("x", left + plotW + 4);
      label.setAttribute("y", yOf(mark.value) + 4);
    }
    keepInside(yLabels.map((l) => l.el), width, height);
    thin(yLabels.map((l) => l.el), "y");
    for (const b of bars) {
      const i = categories.indexOf(b.x);
      const below = stacked.get(b.x) || 0;
      stacked.set(b.x, below + (b.y || 0));
      const h = ((b.y || 0) / maxValue) * plotH;
      add("rect", { x: left + i * slot + slot * 0.15, y: yOf(below + (b.y || 0)), width: slot * 0.7, height: Math.max(0, h), fill: cssColor(b.color) || "var(--tint)", "fill-opacity": b.opacity ?? 1, class: "bar" });
    }
    const xLabels = [];
    for (const m of xMarks) {
      let i = categories.indexOf(m.value);
      if (i < 0 && typeof m.value === "number") {
        // A date mark between bars: place it by its value on the span of the categories.
        const nums = categories.filter((c) => typeof c === "number");
        const lo = Math.min(...nums), hi = Math.max(...nums);
        i = hi > lo ? ((m.value - lo) / (hi - lo)) * (categories.length - 1) : 0;
      }
      const x = left + i * slot + (m.centered === false ? 0 : slot / 2);
      if (m.label) xLabels.push(add("text", { x, y: height - 6, "text-anchor": "middle", class: "axis-label" }, m.label));
    }
    keepInside(xLabels, width, height);
    thin(xLabels, "x");
    for (const r of rules) {
      const y = yOf(r.y || 0);
      // Without a colour of its own a rule takes the default mark colour, as the bars do.
      add("line", { x1: left, x2: left + plotW, y1: y, y2: y, "stroke-width": r.lineWidth || 1, stroke: cssColor(r.color) || "var(--tint)", class: "rule" });
      if (r.annotation && r.annotation.text) drawAnnotation(add, r.annotation, left + 4, y, width, height);
    }
  } else {
    const plotW = width - left - pad;
    const rowH = plotH / Math.max(1, bars.length);
    const valueLabels = [];
    for (const m of valueMarks) {
      const x = left + ((m.value || 0) / maxValue) * plotW;
      if (m.grid) add("line", { x1: x, x2: x, y1: top, y2: top + plotH, class: "grid" });
      if (m.label) valueLabels.push(add("text", { x, y: height - 6, "text-anchor": "middle", class: "axis-label" }, m.label));
    }
    keepInside(valueLabels, width, height);
    thin(valueLabels, "x");
    const rowLabels = [];
    bars.forEach((b, i) => {
      const w = Math.max(0, ((b.y || 0) / maxValue) * plotW);
      const y = top + i * rowH + rowH * 0.15;
      const barH = Math.max(0, rowH * 0.7);
      const bar = add("rect", { x: left, y, width: w, height: barH, fill: cssColor(b.color) || "var(--tint)", "fill-opacity": b.opacity ?? 1, class: "bar", "data-row": i });
      const mark = rowMarks.find((m) => m.value === b.x);
      if (mark && mark.label) rowLabels.push(addRowLabel(add, bar, mark.label, i, { x: left, y, w, h: barH, width }));
    });
    colourRowLabels(rowLabels);
    keepInside(rowLabels.flatMap((l) => [l.offBar, l.onBar]), width, Infinity);
  }
}

// The annotation of a rule, above it, or below it where there is no room above; in its font.
function drawAnnotation(add, annotation, x, ruleY, width, height) {
  const font = annotation.font || {};
  const text = add("text", { x, y: ruleY - 6, class: `annotation font-${font.style || "caption"}`, fill: cssColor(annotation.color) || "currentColor" }, annotation.text);
  if (font.weight) text.style.fontWeight = { regular: 400, medium: 500, semibold: 600, bold: 700, heavy: 800 }[font.weight] || "";
  if (font.size) text.style.fontSize = font.size + "px";
  const box = text.getBBox();
  if (box.y < 0) text.setAttribute("y", ruleY + 4 + box.height);
  keepInside([text], width, height);
}

// A row's label: drawn twice over the same place, each copy clipped to one side of the bar's end.
// Over the bar it takes the page's label colour when that reads on the bar, else black or white,
// whichever reads better (colourRowLabels, once every row is drawn, so that the page's styles
// are worked out once for the whole chart).
function addRowLabel(add, bar, label, row, { x, y, w, h, width }) {
  const id = `chart-clip-${++clipCount}`;
  const defs = add("defs", {});
  const onBarClip = add("clipPath", { id: `${id}-on` }, undefined, defs);
  add("rect", { x, y, width: w, height: h }, undefined, onBarClip);
  const offBarClip = add("clipPath", { id: `${id}-off` }, undefined, defs);
  add("rect", { x: x + w, y: 0, width: Math.max(0, width - x - w), height: 1e6 }, undefined, offBarClip);
  const at = { x: x + 4, y: y + h / 2 + 4 };
  const offBar = add("text", { ...at, class: "axis-label row-label", "clip-path": `url(#${id}-off)`, "data-row": row }, label);
  const onBar = add("text", { ...at, class: "axis-label row-label on-bar", "clip-path": `url(#${id}-on)`, "data-row": row }, label);
  return { bar, offBar, onBar };
}

// Gives each row label over its bar the colour that reads there: every colour is read first
// (the bars share their backdrop), then every label's is set.
function colourRowLabels(labels) {
  if (!labels.length) return;
  const behind = backdrop(labels[0].bar);
  const fills = labels.map(({ bar, offBar }) => {
    const barStyle = getComputedStyle(bar);
    const barColor = over(withOpacity(parseColor(barStyle.fill), Number(barStyle.fillOpacity)), behind);
    const own = parseColor(getComputedStyle(offBar).fill);
    const candidates = [own && over(own, barColor), { r: 0, g: 0, b: 0, a: 1 }, { r: 255, g: 255, b: 255, a: 1 }].filter(Boolean);
    const readable = candidates.find((c) => contrast(c, barColor) >= MINIMUM_CONTRAST) ||
      candidates.reduce((best, c) => (contrast(c, barColor) > contrast(best, barColor) ? c : best));
    return `rgb(${Math.round(readable.r)}, ${Math.round(readable.g)}, ${Math.round(readable.b)})`;
  });
  // A style, as the label class's fill would win over an attribute.
  labels.forEach(({ onBar }, at) => (onBar.style.fill = fills[at]));
}

// Moves each label along x (and y when `height` is finite) so that it lies inside the chart.
// Every box is measured before any label moves, so the page is laid out once.
function keepInside(labels, width, height) {
  const boxes = labels.map((label) => label.getBBox());
  labels.forEach((label, at) => {
    const box = boxes[at];
    let dx = 0;
    if (box.x < 0) dx = -box.x;
    else if (box.x + box.width > width) dx = width - box.x - box.width;
    if (dx) label.setAttribute("x", Number(label.getAttribute("x")) + dx);
    if (Number.isFinite(height)) {
      let dy = 0;
      if (box.y < 0) dy = -box.y;
      else if (box.y + box.height > height) dy = height - box.y - box.height;
      if (dy) label.setAttribute("y", Number(label.getAttribute("y")) + dy);
    }
  });
}

// Keeps every label of an axis when none touches the next, else every second, third, ...:
// the fewest left out that leave them apart. The others are removed.
function thin(labels, axis) {
  const spans = labels
    .map((el) => {
      const box = el.getBBox();
      return axis === "x" ? { el, start: box.x, end: box.x + box.width } : { el, start: box.y, end: box.y + box.height };
    })
    .sort((a, b) => a.start - b.start);
  for (let stride = 1; stride <= spans.length; ++stride) {
    const kept = spans.filter((_, i) => i % stride === 0);
    if (kept.every((s, i) => i === 0 || kept[i - 1].end + LABEL_GAP_PX <= s.start)) {
      spans.forEach((s, i) => i % stride && s.el.remove());
      return;
    }
  }
}

// ---------------------------------------------------------------- colours

function parseColor(text) {
  const m = /rgba?\(([^)]+)\)/.exec(text || "");
  if (!m) return null;
  const [r, g, b, a = 1] = m[1].split(/[\s,/]+/).filter(Boolean).map(Number);
  return { r, g, b, a };
}

const withOpacity = (color, opacity) => color && { ...color, a: color.a * (Number.isFinite(opacity) ? opacity : 1) };

// `top` painted over the opaque `bottom`.
function over(top, bottom) {
  if (!top) return bottom;
  const mix = (t, b) => t * top.a + b * (1 - top.a);
  return { r: mix(top.r, bottom.r), g: mix(top.g, bottom.g), b: mix(top.b, bottom.b), a: 1 };
}

// The opaque colour behind `el`: the first ancestor with a background, else the page's.
function backdrop(el) {
  for (let e = el.parentElement || el.parentNode; e && e.nodeType === 1; e = e.parentElement) {
    const color = parseColor(getComputedStyle(e).backgroundColor);
    if (color && color.a > 0) return over(color, { r: 255, g: 255, b: 255, a: 1 });
  }
  return parseColor(getComputedStyle(document.body).backgroundColor) || { r: 255, g: 255, b: 255, a: 1 };
}

function luminance({ r, g, b }) {
  const channel = (c) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

function contrast(a, b) {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}
