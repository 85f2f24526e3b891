// What is on the page by key: the element drawn for each key and the node it stands for now, and
// the state the page keeps per key that is not in the snapshot. Event handlers ask currentNode()
// for the node of their element, so they always act on the latest tree.

// Drawn nodes by key: {el, node}. Replaced wholesale by each render pass (setDrawn).
export let drawn = new Map();

export function setDrawn(map) {
  drawn = map;
}

// State the page keeps per key that is not in the snapshot: sheet detents, scroll offsets of
// content that went off screen, deletable rows opened by a swipe.
export const local = new Map();
export const localOf = (key) => {
  let state = local.get(key);
  if (!state) local.set(key, (state = {}));
  return state;
};

// The node `el` was last drawn for; null once the element is no longer the one drawn for its key.
export function currentNode(el) {
  const entry = drawn.get(el.__tarnKey);
  return entry && entry.el === el ? entry.node : null;
}
