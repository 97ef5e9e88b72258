// The page/module contract (web/contract.js) held by both sides: the page's Module objects
// (web/program.js), the quiz's sources (its EM_JS calls into the page and entry.js) and the
// stand-in modules of the page's tests (fake/), every name with the same number of arguments.
// Then the shipped site, which carries no test hooks. In Node, no browser.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import {pathToFileURL} from 'node:url';
import {here, top, tempDir} from './lib.mjs';

// The page's modules, imported from a copy marked as ES modules (web/ has no package.json).
const copy = tempDir();
for (const f of fs.readdirSync(path.join(top, 'web'))) {
  if (f.endsWith('.js')) fs.copyFileSync(path.join(top, 'web', f), path.join(copy, f));
}
fs.writeFileSync(path.join(copy, 'package.json'), '{"type": "module"}');
const load = (name) => import(pathToFileURL(path.join(copy, name)));
const contract = await load('contract.js');
const program = await load('program.js');
fs.rmSync(copy, {recursive: true, force: true});
const {PAGE_GIVES, FOLLOWER_GIVES, QUIZ_GIVES, PAGE_SETS, QUIZ_KEEPS, BANK_TOOL_GIVES} = contract;
// Every function the quiz may call on the page, and every myolex* name on the Module.
const CALLED = {...PAGE_GIVES, ...FOLLOWER_GIVES};
const named = new Set([...Object.keys(CALLED), ...Object.keys(QUIZ_GIVES), ...PAGE_SETS, ...QUIZ_KEEPS]);

// The myolex* functions of an object, as {name: arity}.
const functions = (object) =>
  Object.fromEntries(
    Object.entries(object)
      .filter(([name, value]) => name.startsWith('myolex') && typeof value === 'function')
      .map(([name, value]) => [name, value.length]),
  );

test("the page's Module objects give the contract's functions with their arities", () => {
  const on = new Proxy({}, {get: () => () => {}});
  assert.deepEqual(functions(program.runModule(new Uint8Array(), [], on)), PAGE_GIVES);
  // Checking a bank, the page needs only to hear how the program ended.
  const check = program.checkModule(new Uint8Array(), () => {});
  assert.deepEqual(functions(check), {myolexEnded: PAGE_GIVES.myolexEnded});
  assert.equal(check.myolexCheckBank, true);
  // The page's input calls the module's entry points with all their arguments.
  const calls = [];
  const module = {calledRun: true};
  for (const name of Object.keys(QUIZ_GIVES)) module[name] = (...args) => calls.push([name, args.length]);
  const input = program.moduleInput(module, () => true);
  input.key('a', false, false, false);
  input.mouse(1, 1, true, false);
  assert.deepEqual(calls, Object.entries(QUIZ_GIVES));
});

// The calls Module.myolexNAME(...) in C++ sources' EM_JS code, as [name, number of arguments].
function emCalls(source) {
  const calls = [];
  const code = source.replace(/\/\/.*$/gm, '');
  for (const m of code.matchAll(/Module\.(myolex\w+)\(/g)) {
    let depth = 1;
    let args = 0;
    let any = false;
    for (let i = m.index + m[0].length; depth > 0; ++i) {
      const c = code[i];
      if ('([{'.includes(c)) ++depth;
      else if (')]}'.includes(c)) --depth;
      else if (c === ',' && depth === 1) ++args;
      else if (!/\s/.test(c)) any = true;
    }
    calls.push([m[1], any ? args + 1 : 0]);
  }
  return calls;
}

test("the quiz calls only the page's functions of the contract, with their arities, and gives its own", () => {
  const sources = ['src/console/web/web.cpp', 'src/quiz/web/main.cpp'].map((f) =>
    fs.readFileSync(path.join(top, f), 'utf8'),
  );
  const calls = sources.flatMap(emCalls).filter(([name]) => !QUIZ_KEEPS.includes(name));
  assert.deepEqual(new Set(calls.map(([name]) => name)), new Set(Object.keys(CALLED)));
  for (const [name, args] of calls) assert.equal(args, CALLED[name], name);
  for (const m of sources.join('\n').matchAll(/Module\.(myolex\w+)/g)) assert.ok(named.has(m[1]), m[1]);
  // entry.js runs in the module's own scope, where Module is the module.
  const module = {};
  vm.runInNewContext(fs.readFileSync(path.join(top, 'src/console/web/entry.js'), 'utf8'), {Module: module});
  assert.deepEqual(functions(module), QUIZ_GIVES);
});

// The stand-in module of fake/NAME, run on a Module that checks every myolex* name it is asked
// for against the contract, and every call of the page's functions for its arguments.
async function fake(name, factory, module) {
  const context = vm.createContext({setTimeout, TextDecoder, TextEncoder});
  vm.runInContext(fs.readFileSync(path.join(here, 'fake', name), 'utf8'), context);
  const calls = [];
  for (const [f, arity] of Object.entries(CALLED)) {
    module[f] = (...args) => {
      calls.push(f);
      assert.equal(args.length, arity, `${name} calls ${f} with ${args.length} arguments`);
    };
  }
  const watched = new Proxy(module, {
    get(target, key) {
      if (typeof key === 'string' && key.startsWith('myolex'))
        assert.ok(named.has(key), `${name} reads ${key}`);
      return target[key];
    },
  });
  return {instance: await context[factory](watched), calls};
}

test("the tests' stand-in modules keep the contract", async () => {
  const preRun = [(module) => module.FS.writeFile('/work/Anatomy.dat', new Uint8Array(100))];
  const {instance, calls} = await fake('myolex.js', 'createMyolex', {preRun});
  const given = Object.entries(functions(instance)).filter(([name]) => !(name in CALLED));
  assert.deepEqual(Object.fromEntries(given), QUIZ_GIVES);
  instance.myolexMouse(1, 2, true, false);
  instance.myolexKey('e', false, false, false);
  assert.deepEqual([...new Set(calls)], ['myolexPresent', 'myolexEnded']);
  const checked = await fake('myolex.js', 'createMyolex', {preRun, myolexCheckBank: true});
  assert.deepEqual(checked.calls, ['myolexEnded']);
  const tool = await fake('myolex-bank.js', 'createMyolexBank', {printErr() {}});
  for (const [f, arity] of Object.entries(BANK_TOOL_GIVES)) assert.equal(tool.instance[f].length, arity, f);
});

test(
  'the shipped site carries no test hooks',
  {skip: !fs.existsSync(path.join(top, 'build-web/site'))},
  () => {
    const site = path.join(top, 'build-web/site');
    assert.ok(!fs.existsSync(path.join(site, 'test-hooks.js')));
    for (const f of fs.readdirSync(site).filter((f) => /\.(js|html)$/.test(f) && !f.startsWith('myolex'))) {
      const text = fs.readFileSync(path.join(site, f), 'utf8');
      assert.ok(!/test-hooks|myolexPage/.test(text), f);
    }
  },
);
