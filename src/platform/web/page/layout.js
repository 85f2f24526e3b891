// The layout kinds: stacks (vertical, horizontal, layered), groups, spacers, scroll views and
// grids, and the column a kind the page does not know is drawn as.

import { element, flowChildren } from "./dom.js";
import { fill, registerKinds } from "./render.js";

const stack = (direction) => ({
  create: () => element("div", "stack " + direction),
  update(el, node, context) {
    const p = node.props;
    el.style.gap = typeof p.spacing === "number" ? p.spacing + "px" : "";
    el.dataset.alignment = p.alignment || "center";
    fill(el, flowChildren(node), { ...context, axis: direction === "h" ? "row" : "column" });
  },
});

registerKinds({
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
  Unknown: {
    create: () => element("div", "stack v unknown"),
    update(el, node, context) {
      fill(el, flowChildren(node), context);
    },
  },
});
