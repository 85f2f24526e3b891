// Charts: bars (vertical by category or date, stacked where they share one; or horizontal rows),
// rules with annotations and the marks of both axes, drawn as one SVG at the chart's width. The
// chart is drawn again only when its props change.

import { cssColor, element } from "./dom.js";
import { registerKinds } from "./render.js";

registerKinds({
  Chart: {
    create: () => element("figure", "chart"),
    update(el, node) {
      const signature = JSON.stringify(node.props);
      if (el.__signature === signature) return;
      el.__signature = signature;
      drawChart(el, node.props);
    },
  },
});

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
