// Patches of the tree: the index of the tree the page holds (each node by key, each node's
// parent's key) and the new tree a patch makes of it, sharing every object the patch did not
// touch so the render pass can skip those subtrees.

let nodeByKey = new Map();
let parentKey = new Map();

export const parentOf = (key) => parentKey.get(key);

export function index(tree) {
  nodeByKey = new Map();
  parentKey = new Map();
  const walk = (node, parent) => {
    nodeByKey.set(node.key, node);
    if (parent) parentKey.set(node.key, parent.key);
    for (const child of node.children) walk(child, node);
  };
  if (tree) walk(tree, null);
}

// Puts each replaced subtree of `patch` in place in `root`, the indexed tree drawn at version
// `rendered`. Its ancestors are copied, not changed, so every object the patch did not touch still
// stands for an unchanged subtree. Null when the patch does not fit the tree the page has.
export function patched(root, rendered, patch) {
  if (!root || patch.base !== rendered || !Array.isArray(patch.replace)) return null;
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
