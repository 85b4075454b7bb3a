// The page in a real browser: Debian's headless Chromium, driven by
// puppeteer-core, on the folder `make web` built, served from 127.0.0.1.
// Every request is logged and any to another host fails the run. Each
// booklet is read back with poppler and set beside the program's booklet
// for the same inputs: page count, the text line by line with the codes
// masked, and the embedded fonts.
//   node web/test.mjs build/web
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync, spawnSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const root = path.resolve(process.argv[2] ?? 'build/web');
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const out = path.join(path.dirname(root), 'web-test');
fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });

const failures = [];
const fail = (row, message) => { failures.push(`${row}: ${message}`); console.log(`FAIL ${row}: ${message}`); };
const requests = [];
const server = await serve(root, 0, (request) => requests.push(request.url));
const origin = `http://127.0.0.1:${server.address().port}`;

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'codebook-web-'));
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

const page = await browser.newPage();
// Every request the page makes, whatever its kind: only the page's own.
const seen = [];
page.on('request', (request) => {
  seen.push(request.url());
  const url = new URL(request.url());
  if (url.protocol === 'blob:' || url.protocol === 'data:') return;
  if (url.hostname !== '127.0.0.1') fail('requests', `a request to another host: ${request.url()}`);
});
page.on('console', (message) => console.log(`  console.${message.type()}: ${message.text()}`));
page.on('pageerror', (error) => fail('page', `script error: ${error.message}`));
const cdp = await page.createCDPSession();
await cdp.send('Network.enable');
// Requests of the worker too (the page's 'request' event misses them).
cdp.on('Network.requestWillBeSent', ({ request }) => {
  const url = new URL(request.url);
  if (url.protocol !== 'blob:' && url.protocol !== 'data:' && url.hostname !== '127.0.0.1') {
    fail('requests', `a request to another host: ${request.url}`);
  }
});
const downloads = path.join(out, 'downloads');
fs.mkdirSync(downloads);
await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
await page.setViewport({ width: 390, height: 844 });  // a phone
await page.goto(origin + '/', { waitUntil: 'load' });
await page.screenshot({ path: path.join(out, 'form.png'), fullPage: true });
if (!(await page.$eval('#not-started', (p) => p.hidden))) fail('start', 'the page says it did not start');

// Sets the form as a user would, by the fields' ids.
async function setForm({ name = '', template = 'dravelinA7.typ', count = '100', len = '4', alpha = 'default', presets, alphabet, source = true }) {
  await page.evaluate((f) => {
    const set = (id, value) => { const e = document.getElementById(id); e.value = value; e.dispatchEvent(new Event('input')); };
    set('name', f.name);
    set('template', f.template);
    document.getElementById('template').dispatchEvent(new Event('change'));
    set('count', f.count);
    set('len', f.len);
    const radio = document.getElementById('alpha-' + f.alpha);
    radio.checked = true;
    radio.dispatchEvent(new Event('change'));
    if (f.presets) for (const box of document.querySelectorAll('#presets input')) box.checked = f.presets.includes(box.value);
    if (f.alphabet !== undefined) set('alphabet', f.alphabet);
    document.getElementById('source').checked = f.source;
  }, { name, template, count, len, alpha, presets, alphabet, source });
}

// Presses the button and waits for the booklet or an error.
async function make() {
  const start = Date.now();
  await page.click('#make');
  await page.waitForFunction(() => !document.getElementById('make').disabled, { timeout: 180000 });
  const error = await page.$eval('#error', (e) => (e.hidden ? null : e.textContent));
  return { error, ms: Date.now() - start };
}

// Saves what the page offers, as a user would: out.pdf and out.typ.
async function saveFiles(base) {
  const saved = {};
  for (const [link, name] of [['save', 'out.pdf'], ['save-source', 'out.typ']]) {
    for (const f of fs.readdirSync(downloads)) fs.rmSync(path.join(downloads, f));
    await page.click('#' + link);
    const target = path.join(downloads, name);
    for (let i = 0; i < 600 && !fs.existsSync(target); i++) await new Promise((r) => setTimeout(r, 100));
    if (!fs.existsSync(target)) throw new Error(`no ${name} was saved`);
    await new Promise((r) => setTimeout(r, 300));
    saved[name] = base + path.extname(name);
    fs.renameSync(target, saved[name]);
    await page.waitForFunction((id) => !document.getElementById(id).hasAttribute('href'), { timeout: 5000 }, link);
  }
  if (await page.$eval('#saved', (p) => p.hidden)) throw new Error('no word to print and delete the file');
  return saved;
}

const tool = (name, ...args) => execFileSync(name, args, { encoding: 'utf8', maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'ignore'] });
// The program's booklet and source for the same inputs.
function cliBooklet(dir, args) {
  fs.mkdirSync(dir, { recursive: true });
  const run = spawnSync(path.join(repo, 'build/codebook'), [...args, '-source'], { cwd: dir, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`the program failed: ${run.stderr}`);
  // Its cautions: standard error before the typesetter's own words.
  const cautions = run.stderr.split('\n').filter((line) => line.startsWith('внимание:')).join('\n');
  return { pdf: path.join(dir, 'out.pdf'), typ: path.join(dir, 'out.typ'), cautions };
}
// A filled source with its codes blanked: codes are all that two sources of
// the same inputs may differ in.
const withoutCodes = (typ) => fs.readFileSync(typ, 'utf8')
  .replace(/(\/\* codes \*\/ #let codes = \()([^)]*)\)/, (_, head, list) => head + list.replace(/"(?:[^"\\]|\\.)*"/g, '""') + ')');
const pages = (pdf) => Number(/Pages:\s+(\d+)/.exec(tool('pdfinfo', pdf))[1]);
const text = (pdf) => tool('pdftotext', '-layout', pdf, '-');
// The embedded faces by name, without the subset prefix and in name order.
const fonts = (pdf) => tool('pdffonts', pdf).split('\n').slice(2).filter(Boolean)
  .map((line) => line.split(/\s+/)[0].replace(/^[A-Z]{6}\+/, '').replace(/-Identity-H$/, '')).sort();


// Booklets: the form, and the program's arguments for the same booklet.
const TEMPLATES = ['dravelinA7.typ', 'dravelinA4.typ', 'dravelinLetter.typ', 'dravelinA4Large.typ',
  'dravelinLetterLarge.typ', 'dravelinA7En.typ', 'dravelinA4En.typ', 'dravelinLetterEn.typ',
  'dravelinA4LargeEn.typ', 'dravelinLetterLargeEn.typ'];
const booklets = [
  { row: 'default', form: {}, cli: []},
  { row: 'three names', form: { name: 'Мама,Папа,Аня' }, cli: ['-name', 'Мама,Папа,Аня']},
  { row: 'custom alphabet', form: { alpha: 'custom', alphabet: 'ЖЫ42QZ', len: '6', count: '30' },
    cli: ['-alphabet', 'ЖЫ42QZ', '-len', '6', '-count', '30'] },
  { row: 'look-alikes of two scripts', form: { alpha: 'custom', alphabet: 'AАOО12', len: '6', count: '30' },
    cli: ['-alphabet', 'AАOО12', '-len', '6', '-count', '30'] },
  { row: 'presets en,num', form: { alpha: 'presets', presets: ['en', 'num'], template: 'dravelinA7En.typ', len: '5', count: '40' },
    cli: ['-alphabet-preset', 'en,num', '-doc', 'dravelinA7En.typ', '-len', '5', '-count', '40'] },
  ...TEMPLATES.filter((t) => t !== 'dravelinA7.typ' && t !== 'dravelinA7En.typ').map((t) => ({
    row: t, form: { template: t, name: 'Аня,Борис', count: '40' }, cli: ['-doc', t, '-name', 'Аня,Борис', '-count', '40'],
  })),
  { row: 'near the limit', form: { count: '9999' }, cli: ['-count', '9999']},
];

const timings = [];
for (const b of booklets) {
  const row = b.row;
  const base = path.join(out, row.replace(/[^\w.,-]+/g, '_'));
  try {
    await setForm(b.form);
    const { error, ms } = await make();
    timings.push([row, ms]);
    if (error) { fail(row, `the page says: ${error}`); continue; }
    const web = await saveFiles(base);
    const template = b.form.template ?? 'dravelinA7.typ';
    const cliArgs = ['-doc', path.join(root, 'templates', template), ...b.cli.filter((a, i, all) => a !== '-doc' && all[i - 1] !== '-doc')];
    const cli = cliBooklet(base + '.cli', cliArgs);
    // The core fills as the program does.
    if (withoutCodes(web['out.typ']) !== withoutCodes(cli.typ)) fail(row, `the source differs from the program's -source (${web['out.typ']}, ${cli.typ})`);
    // The page typesets as the program's Typst does: the page's own source
    // through the program's typesetter.
    const reference = base + '.reference.pdf';
    execFileSync('typst', ['compile', web['out.typ'], reference], { stdio: ['ignore', 'ignore', 'inherit'] });
    if (pages(web['out.pdf']) !== pages(reference)) fail(row, `${pages(web['out.pdf'])} pages, the program's ${pages(reference)}`);
    const a = text(web['out.pdf']).split('\n'), c = text(reference).split('\n');
    const at = a.findIndex((line, i) => line !== c[i]);
    if (at >= 0 || a.length !== c.length) {
      fail(row, `the text differs from the program's at line ${at + 1}:\n    page: ${a[at]}\n    cli:  ${c[at]}`);
    }
    const cautions = await page.$eval('#cautions', (p) => (p.hidden ? '' : p.textContent));
    if (cautions !== cli.cautions) fail(row, `the page cautions ${JSON.stringify(cautions)}, the program ${JSON.stringify(cli.cautions)}`);
    if (fonts(web['out.pdf']).join() !== fonts(reference).join()) fail(row, `fonts ${fonts(web['out.pdf'])}, the program's ${fonts(reference)}`);
    console.log(`ok   ${row} (${ms} ms, ${pages(web['out.pdf'])} pages)`);
    if (row === 'three names') await page.screenshot({ path: path.join(out, 'result.png'), fullPage: true });
  } catch (e) {
    fail(row, e.stack ?? String(e));
  }
}

// Each kind of error the form can meet, in the program's words.
// n distinct characters that may stand in a code: Han ideographs and Hangul
// syllables, long assigned, so that only the alphabet's size is at fault.
function visibleCharacters(n) {
  const ranges = [[0x4e00, 0x9fef], [0xac00, 0xd7a3], [0x20000, 0x2a6d6]];
  const out = [];
  for (const [from, to] of ranges) {
    for (let c = from; c <= to && out.length < n; ++c) out.push(String.fromCodePoint(c));
  }
  return out.join('');
}

const errors = [
  { row: 'count not a number', form: { count: 'сто' }, want: 'invalid value "сто" for flag -count: parse error' },
  { row: 'count empty', form: { count: '' }, want: 'invalid value "" for flag -count: parse error' },
  { row: 'count too large', form: { count: '99999999999999999999' }, want: 'invalid value "99999999999999999999" for flag -count: value out of range' },
  { row: 'count past the page', form: { count: '10001' }, want: 'на странице не больше 10000 кодов за раз; больше делает программа' },
  { row: 'length not a number', form: { len: '-1' }, want: 'invalid value "-1" for flag -len: parse error' },
  { row: 'length past the page', form: { len: '33' }, want: 'на странице длина кода не больше 32; длиннее делает программа' },
  { row: 'empty alphabet', form: { alpha: 'custom', alphabet: '' }, want: 'алфавит не может быть пустым' },
  { row: 'no set chosen', form: { alpha: 'presets', presets: [] }, want: 'алфавит не может быть пустым' },
  { row: 'alphabet too large', form: { alpha: 'custom', alphabet: visibleCharacters(65536) },
    want: 'алфавит слишком велик: больше 65535 различных символов' },
  { row: 'too many names', form: { name: Array.from({ length: 25 }, (_, i) => 'Имя' + (i + 1)).join(',') },
    want: 'в -name больше 24 имён (их 25): у каждых двух своя страница кодов, и больше книга не вмещает; сделайте отдельные книги для частей семьи' },
];
for (const e of errors) {
  try {
    await setForm(e.form);
    const { error } = await make();
    if (error !== 'Ошибка: ' + e.want) fail(e.row, `the page says ${JSON.stringify(error)}, want ${JSON.stringify(e.want)}`);
    else console.log(`ok   ${e.row}`);
    const result = await page.$eval('#result', (r) => r.hidden);
    if (!result) fail(e.row, 'a booklet is offered after an error');
  } catch (err) {
    fail(e.row, err.stack ?? String(err));
  }
}
await page.screenshot({ path: path.join(out, 'error.png'), fullPage: true });
// After every error a booklet is still made.
await setForm({ count: '5' });
const after = await make();
if (after.error) fail('after the errors', after.error);

// Nothing kept: no cookie, no storage, no database, no cache, no worker.
const kept = await page.evaluate(async () => ({
  cookie: document.cookie,
  local: localStorage.length,
  session: sessionStorage.length,
  databases: (await indexedDB.databases()).length,
  caches: (await caches.keys()).length,
  serviceWorkers: (await navigator.serviceWorker.getRegistrations()).length,
}));
const usage = await cdp.send('Storage.getUsageAndQuota', { origin });
const cookies = (await cdp.send('Network.getAllCookies')).cookies;
if (kept.cookie || kept.local || kept.session || kept.databases || kept.caches || kept.serviceWorkers || cookies.length) {
  fail('storage', `something kept: ${JSON.stringify(kept)}, ${cookies.length} cookies`);
} else console.log(`ok   storage empty (usage ${usage.usage} bytes)`);
if (usage.usage !== 0) fail('storage', `the origin uses ${usage.usage} bytes`);

// The page's policy stops a request to any other origin before it is sent.
const violated = await page.evaluate(() => new Promise((resolve) => {
  document.addEventListener('securitypolicyviolation', (e) => resolve(e.effectiveDirective), { once: true });
  fetch('http://127.0.0.2:9/').catch(() => {});
  setTimeout(() => resolve(null), 3000);
}));
if (violated !== 'connect-src') fail('policy', `a request elsewhere was not stopped by the page's policy (${violated})`);
else console.log('ok   policy stops other origins');

// The English labels, and the form reached with the keyboard alone.
await page.click('#lang-en');
const title = await page.$eval('h1', (h) => h.textContent);
if (title !== 'Codebook') fail('english', `title ${title}`);
await page.screenshot({ path: path.join(out, 'form-en.png'), fullPage: true });
await page.click('#lang-ru');
const order = [];
await page.evaluate(() => document.activeElement.blur());
for (let i = 0; i < 16; i++) {
  await page.keyboard.press('Tab');
  order.push(await page.evaluate(() => document.activeElement.id));
}
for (const id of ['name', 'template', 'count', 'len', 'make']) {
  if (!order.includes(id)) fail('keyboard', `${id} is not reached with Tab (${order.join(' ')})`);
}
if (!order.some((id) => id.startsWith('alpha-'))) fail('keyboard', `no alphabet choice is reached with Tab (${order.join(' ')})`);
// Every field has a label a screen reader reads.
const unlabelled = await page.evaluate(() => [...document.querySelectorAll('input, select')]
  .filter((e) => !e.labels || e.labels.length === 0).map((e) => e.id));
if (unlabelled.length) fail('labels', `no label: ${unlabelled.join(' ')}`);

// A page whose core is not the one built refuses to run it.
const tampered = fs.mkdtempSync(path.join(os.tmpdir(), 'codebook-web-tampered-'));
fs.cpSync(root, tampered, { recursive: true });
const core = fs.readFileSync(path.join(tampered, 'core.wasm'));
core[core.length - 1] ^= 1;
fs.writeFileSync(path.join(tampered, 'core.wasm'), core);
const server2 = await serve(tampered, 0, (request) => requests.push(request.url));
try {
  const origin2 = `http://127.0.0.1:${server2.address().port}`;
  await page.goto(origin2 + '/', { waitUntil: 'load' });
  const { error } = await make();
  if (!error || !error.startsWith('Ошибка: файл core.wasm не тот, что был собран')) fail('tampered core', `the page says ${JSON.stringify(error)}`);
  else console.log('ok   tampered core refused');
} finally {
  server2.close();
  fs.rmSync(tampered, { recursive: true, force: true });
}

await browser.close();
server.close();
fs.rmSync(profile, { recursive: true, force: true });
fs.writeFileSync(path.join(out, 'requests.log'), [...requests, '--- seen by the browser', ...seen].join('\n') + '\n');
fs.writeFileSync(path.join(out, 'timings.txt'), timings.map(([r, ms]) => `${r}\t${ms}`).join('\n') + '\n');
console.log(`${requests.length} requests, all to ${origin}; screenshots in ${out}`);
if (failures.length) {
  console.log(`${failures.length} failed`);
  process.exit(1);
}
console.log('all passed');
