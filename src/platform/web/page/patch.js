// Patches of the tree: the index of the tree the page holds (each node by key, each node's
// parent's key) and the new tree a patch makes of it, sharing every object the patch did not
// touch so the render pass can skip those subtrees.

let nodeByKey = new Map();
let parentKey = new Map();

export const parentOf = (key) => parentKey.get(key);

// Indexes `node` and its subtree under the parent of key `parent` (none for the root).
function walk(node, parent) {
  nodeByKey.set(node.key, node);
  if (parent !== undefined) parentKey.set(node.key, parent);
  for (const child of node.children) walk(child, node.key);
}

// Takes `node` and its subtree out of the index.
function forget(node) {
  if (!node) return;
  nodeByKey.delete(node.key);
  parentKey.delete(node.key);
  for (const child of node.children) forget(child);
}

export function index(tree) {
  nodeByKey = new Map();
  parentKey = new Map();
  if (tree) walk(tree, undefined);
}

// Puts each replaced subtree of `patch` in place in `root`, the indexed tree drawn at version
// `rendered`. Its ancestors are copied, not changed, so every object the patch did not touch still
// stands for an unchanged subtree. Null when the patch does not fit the tree the page has. The
// result's reindex() brings the index to the new tree, walking only what the patch replaced.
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
  // Every old subtree leaves before the new ones come in: a key may move from one to another.
  const reindex = () => {
    const parents = patch.replace.map(({ key }) => parentKey.get(key));
    for (const { key } of patch.replace) forget(nodeByKey.get(key));
    patch.replace.forEach(({ node }, at) => walk(node, parents[at]));
    for (const [key, copy] of copies) nodeByKey.set(key, copy);
  };
  return { version: patch.version, root: tree, reindex };
}
