// The booklet page against the program, on the same machine in one run:
//   - time to a default booklet on the page, the first in a fresh browser
//     (the page's files loaded and checked, the typesetter started) and the
//     second (typesetter warm, new codes), from the button to the PDF on
//     offer, against the median time of `codebook` for the same booklet;
//   - the tab's peak memory (the largest peak resident size of Chromium's
//     renderer processes, where the page and its worker run) for 100, 1 000
//     and 10 000 codes, each in a fresh browser.
// Usage: node bench/web.mjs [build/web] [build/codebook]   (typst on PATH)
//   RUNS=5: runs of each timed booklet (a fresh browser for each first one)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { serve } from '../web/serve.mjs';

const require = createRequire(new URL('../web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');
const root = path.resolve(process.argv[2] ?? 'build/web');
const program = path.resolve(process.argv[3] ?? 'build/codebook');
const runs = Number(process.env.RUNS ?? 5);

const server = await serve(root, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function fresh() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'codebook-bench-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const page = await browser.newPage();
  await page.goto(origin + '/', { waitUntil: 'load' });
  const close = async () => { await browser.close(); fs.rmSync(profile, { recursive: true, force: true }); };
  return { browser, page, close };
}

async function booklet(page, count) {
  await page.evaluate((n) => { document.getElementById('count').value = n; }, String(count));
  const start = performance.now();
  await page.click('#make');
  await page.waitForFunction(() => !document.getElementById('make').disabled, { timeout: 600000, polling: 20 });
  const ms = performance.now() - start;
  const error = await page.$eval('#error', (e) => (e.hidden ? null : e.textContent));
  if (error) throw new Error(`the page says: ${error}`);
  return ms;
}

// The largest peak resident size among the browser's renderer processes.
function rendererPeakKiB(browser) {
  const top = browser.process().pid;
  let peak = 0;
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!cmdline.includes('--type=renderer')) continue;
      const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
      const ppid = Number(/PPid:\s+(\d+)/.exec(status)[1]);
      if (ppid !== top && !fs.readFileSync(`/proc/${ppid}/cmdline`, 'utf8').includes('--type=zygote')) continue;
      peak = Math.max(peak, Number(/VmHWM:\s+(\d+)/.exec(status)[1]));
    } catch { /* gone meanwhile */ }
  }
  return peak;
}

const first = [], second = [];
for (let i = 0; i < runs; i++) {
  const { page, close } = await fresh();
  first.push(await booklet(page, 100));
  second.push(await booklet(page, 100));
  await close();
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'codebook-bench-cli-'));
const cli = [];
for (let i = 0; i < runs; i++) {
  for (const f of fs.readdirSync(scratch)) fs.rmSync(path.join(scratch, f), { force: true });
  const start = performance.now();
  execFileSync(program, ['-doc', path.join(root, 'templates/dravelinA7.typ')], { cwd: scratch, stdio: 'ignore' });
  cli.push(performance.now() - start);
}
fs.rmSync(scratch, { recursive: true, force: true });

const memory = [];
for (const count of [100, 1000, 10000]) {
  const { browser, page, close } = await fresh();
  const ms = await booklet(page, count);
  memory.push([count, rendererPeakKiB(browser), ms]);
  await close();
}
server.close();

const s = (ms) => (ms / 1000).toFixed(2) + ' s';
console.log(`| booklet (default, 100 codes) | median of ${runs} | against the program |`);
console.log('|---|---|---|');
console.log(`| program (\`codebook\`, Typst ${execFileSync('typst', ['--version'], { encoding: 'utf8' }).trim()}) | ${s(median(cli))} | 1 |`);
console.log(`| page, first in a fresh browser | ${s(median(first))} | ${(median(first) / median(cli)).toFixed(1)} × |`);
console.log(`| page, second (typesetter warm) | ${s(median(second))} | ${(median(second) / median(cli)).toFixed(1)} × |`);
console.log('');
console.log('| codes (of 4) | tab peak memory | time, first booklet |');
console.log('|---|---|---|');
for (const [count, kib, ms] of memory) console.log(`| ${count} | ${(kib / 1024).toFixed(0)} MiB | ${s(ms)} |`);
