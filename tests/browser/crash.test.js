// Crash test of tarn's store: the real program on one data directory, driven through its page
// API (add, rename, archive and unarchive items, stopwatch sessions) and killed with SIGKILL at a
// random moment, round after round. After each kill the store is read as the next launch would
// read it (tarn_store_check): every key must decode, and every operation answered before the kill
// must be there; the one in flight may or may not be. The rounds are seeded: the seed is printed
// first and in every failure, and TARN_CRASH_SEED replays a run.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const h = require("./harness.js");

const TARN = process.env.TARN_EXECUTABLE;
const STORE_CHECK = process.env.TARN_STORE_CHECK;
const ROUNDS = Number(process.env.TARN_CRASH_ROUNDS || 100);
const SEED = process.env.TARN_CRASH_SEED ? Number(process.env.TARN_CRASH_SEED) : Math.floor(Math.random() * 2 ** 32);
const TIME_BUDGET_MS = 8 * 60 * 1000;
const STOPWATCH_SECONDS = 3;  // the shortest session the program records

// mulberry32: a small seeded generator, so a failing run can be replayed.
function generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const all = (node, pred, out = []) => {
  if (pred(node)) out.push(node);
  for (const child of node.children || []) all(child, pred, out);
  return out;
};
const first = (node, pred) => all(node, pred)[0];

// The page API of one running tarn: the tree, and events answered once the program has acted.
function client(server) {
  const headers = { Cookie: `tarn-${server.port}=${server.token}`, Origin: server.origin, "Content-Type": "application/json" };
  return {
    async tree() {
      const response = await fetch(server.origin + "/api/tree", { headers });
      assert.equal(response.status, 200, "the tree is answered");
      return (await response.json()).root;
    },
    async send(node, action, value = null) {
      assert.ok(node, `no node for ${action}`);
      const response = await fetch(server.origin + "/api/event", {
        method: "POST", headers, body: JSON.stringify({ key: node.key, action, value }),
      });
      assert.equal(response.status, 200, `${action}: ${await response.text()}`);
    },
  };
}

const depth = (root) => first(root, (n) => n.kind === "NavigationStack").props.depth;
const itemRow = (root, name) =>
  first(root, (n) => n.kind === "NavigationLink" && all(n, (t) => t.kind === "Text" && t.text === name).length > 0);

async function untilTree(api, predicate, what, ms = 10000) {
  return h.eventually(async () => {
    const root = await api.tree();
    return predicate(root) ? root : null;
  }, what, ms);
}

async function backToTheList(api) {
  let root = await api.tree();
  if (depth(root) > 0) await api.send(first(root, (n) => n.kind === "NavigationBar"), "back");
  return untilTree(api, (r) => depth(r) === 0, "the practice list");
}

async function openItem(api, name) {
  await api.send(itemRow(await api.tree(), name), "tap");
  return untilTree(api, (r) => depth(r) === 1, `the practice screen of ${name}`);
}

// Each operation drives the page from the practice list back to it; `answered()` is called the
// moment the program has answered the event that makes the change.
const operations = {
  async add(api, { name }, answered) {
    await api.send(first(await api.tree(), (n) => n.label === "add item"), "tap");
    const alert = first(await api.tree(), (n) => n.kind === "Alert");
    await api.send(first(alert, (n) => n.kind === "TextField"), "setText", name);
    await api.send(alert, "confirm");
    answered();
    await untilTree(api, (r) => depth(r) === 1, "the new item's screen");  // a new item opens at once
    await backToTheList(api);
  },
  async rename(api, { from, to }, answered) {
    await openItem(api, from);
    await api.send(first(await api.tree(), (n) => n.label === "show exercise settings"), "tap");
    const field = first(await api.tree(), (n) => n.id === "exercise_name_field");
    await api.send(field, "focus");
    await api.send(field, "setText", to);
    await api.send(field, "blur");
    answered();
    await api.send(first(await api.tree(), (n) => n.kind === "Sheet"), "dismiss");
    await backToTheList(api);
  },
  async archive(api, { name }, answered) {
    await api.send(first(itemRow(await api.tree(), name), (n) => n.label === "archive"), "tap");
    answered();
  },
  async unarchive(api, { name }, answered) {
    let root = await api.tree();
    const archive = all(root, (n) => n.kind === "Section").find((s) => all(s, (t) => t.text === " Archive").length);
    if (!archive.props.expanded) {
      await api.send(archive, "setExpanded", true);
      root = await api.tree();
    }
    await api.send(first(itemRow(root, name), (n) => n.label === "unarchive"), "tap");
    answered();
  },
  async session(api, { name }, answered) {
    await openItem(api, name);
    await api.send(first(await api.tree(), (n) => n.id === "stopwatch"), "tap");
    const running = await untilTree(api, (r) => {
      const label = first(r, (n) => n.id === "stopwatch").label || "";
      const match = /(\d+):(\d+)$/.exec(label);
      return match && Number(match[1]) * 60 + Number(match[2]) >= STOPWATCH_SECONDS;
    }, "the stopwatch passing three seconds", 15000);
    await api.send(first(first(running, (n) => n.id === "stopwatch"), (n) => n.label === "save"), "tap");
    answered();
    await backToTheList(api);
  },
};

// What an answered operation leaves in the store, applied to a state of {active, archived, sessions}.
function apply(state, op) {
  const next = { active: new Set(state.active), archived: new Set(state.archived), sessions: state.sessions };
  switch (op.kind) {
    case "add": next.active.add(op.name); break;
    case "rename":
      for (const list of [next.active, next.archived]) {
        if (list.delete(op.from)) list.add(op.to);
      }
      break;
    case "archive": next.active.delete(op.name); next.archived.add(op.name); break;
    case "unarchive": next.archived.delete(op.name); next.active.add(op.name); break;
    case "session": next.sessions += 1; break;
  }
  return next;
}

const describe = (state) =>
  JSON.stringify({ active: [...state.active].sort(), archived: [...state.archived].sort(), sessions: state.sessions });

function readStore(dataDir) {
  const checked = JSON.parse(execFileSync(STORE_CHECK, [dataDir], { encoding: "utf8", timeout: 20000 }));
  const names = (list) => list.map((item) => item.name);
  return {
    checked,
    state: { active: new Set(names(checked.items)), archived: new Set(names(checked.archive)), sessions: checked.sessions.length },
    duplicates: [...names(checked.items), ...names(checked.archive)].filter((name, i, list) => list.indexOf(name) !== i),
  };
}

// The next operations for a state: mostly adds, renames and archiving, sometimes a session of
// the one item that is never archived (so its sessions stay in today's log; it may be renamed).
function chooseOperations(random, state, round, sessionItem) {
  const ops = [];
  let planned = state;
  const count = 1 + Math.floor(random() * 4);
  for (let i = 0; i < count; ++i) {
    const active = [...planned.active];
    const archivable = active.filter((name) => name !== sessionItem);
    const archived = [...planned.archived];
    const roll = random();
    let op;
    if (sessionItem && roll < 0.12) op = { kind: "session", name: sessionItem };
    else if (archivable.length < 2 || roll < 0.4) op = { kind: "add", name: `item ${round}.${i}` };
    else if (roll < 0.65) {
      const from = active[Math.floor(random() * active.length)];
      op = { kind: "rename", from, to: `${from.split(" (")[0]} (${round}.${i})` };
      if (from === sessionItem) sessionItem = op.to;
    } else if (roll < 0.85 || archived.length === 0) {
      op = { kind: "archive", name: archivable[Math.floor(random() * archivable.length)] };
    } else op = { kind: "unarchive", name: archived[Math.floor(random() * archived.length)] };
    ops.push(op);
    planned = apply(planned, op);
  }
  return ops;
}

test("every answered operation survives SIGKILL at a random moment, and every key decodes", async (t) => {
  assert.ok(STORE_CHECK && fs.existsSync(STORE_CHECK), `tarn_store_check not found: ${STORE_CHECK}`);
  console.log(`crash test: seed ${SEED} (replay with TARN_CRASH_SEED=${SEED}), ${ROUNDS} rounds`);
  const random = generator(SEED);
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "tarn-crash-"));
  const startDay = new Date().toDateString();
  const started = Date.now();
  let state = { active: new Set(), archived: new Set(), sessions: 0 };
  let sessionItemId = null;  // the item of the sessions, followed through renames by its id
  let sessionItem = null;
  const answeredOps = { add: 0, rename: 0, archive: 0, unarchive: 0, session: 0 };
  let killsInFlight = 0;
  let running = null;
  try {
    for (let round = 0; round < ROUNDS; ++round) {
      assert.ok(Date.now() - started < TIME_BUDGET_MS, `seed ${SEED}: ${round} rounds in ${TIME_BUDGET_MS / 1000} s`);
      const server = await h.startServer(TARN, ["--no-browser", "--data-dir", dataDir, "--port", "0"]);
      running = server;
      const api = client(server);
      if (round === 0) state = readStore(dataDir).state;  // the default item of the first launch
      // One active item opens by itself 100 ms after launch; start from the list either way.
      if (state.active.size === 1) await untilTree(api, (r) => depth(r) === 1, "the only item's screen");
      await backToTheList(api);

      const ops = chooseOperations(random, state, round, sessionItem);
      const killAfterMs = random() * (ops.some((op) => op.kind === "session") ? 6000 : 1200);
      let expected = state;
      let inFlight = null;
      let isKilled = false;
      const killer = setTimeout(() => {
        isKilled = true;
        server.child.kill("SIGKILL");
      }, killAfterMs);
      for (const op of ops) {
        if (isKilled) break;
        inFlight = op;
        try {
          await operations[op.kind](api, op, () => {
            if (isKilled) return;
            expected = apply(expected, op);
            inFlight = null;
            ++answeredOps[op.kind];
          });
        } catch (error) {
          if (!isKilled) throw new Error(`seed ${SEED}, round ${round}, ${JSON.stringify(op)}: ${error.message}`);
        }
      }
      clearTimeout(killer);
      if (!isKilled) {
        inFlight = null;
        server.child.kill("SIGKILL");
      } else if (inFlight) {
        ++killsInFlight;
      }
      await server.exited;

      const { checked, state: actual, duplicates } = readStore(dataDir);
      const context = `seed ${SEED}, round ${round}, operations ${JSON.stringify(ops)}, in flight ${JSON.stringify(inFlight)}`;
      assert.deepEqual(checked.problems, [], `${context}: keys that do not decode`);
      assert.deepEqual(duplicates, [], `${context}: an item is listed twice`);
      const allowed = [expected, ...(inFlight ? [apply(expected, inFlight)] : [])].map(describe);
      if (new Date().toDateString() !== startDay) actual.sessions = expected.sessions;  // midnight pruned the log
      assert.ok(allowed.includes(describe(actual)),
        `${context}: the store holds ${describe(actual)}, expected ${allowed.join(" or ")}`);
      state = actual;
      if (!sessionItemId && checked.items.length > 0) sessionItemId = checked.items[0].id;
      sessionItem = (checked.items.find((item) => item.id === sessionItemId) || {}).name || null;
    }
  } finally {
    // A failed round leaves no tarn behind.
    if (running && !running.exit) {
      running.child.kill("SIGKILL");
      await running.exited;
    }
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
  t.diagnostic(`${ROUNDS} rounds, answered operations ${JSON.stringify(answeredOps)}, ${killsInFlight} kills in the ` +
    `middle of one, ${Math.round((Date.now() - started) / 1000)} s`);
});
