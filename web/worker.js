// The page's work, off the page's thread so that it stays responsive: the
// program's core (core.wasm) fills the template with codes, the Typst
// compiler turns it into a PDF. Everything stays in this worker's memory;
// nothing is fetched but files of the page's own folder.
import WASI, { WASIProcExit } from './shim/wasi.js';
import { File, OpenFile, PreopenDirectory, ConsoleStdout } from './shim/fs_mem.js';
import initTypst, { TypstCompilerBuilder } from './typst/typst_ts_web_compiler.mjs';

// Written by `make web` (tools/web) from the files it built.
const SHA256 = {
  'core.wasm': '@CORE_WASM_SHA256@',
  'typst/typst_ts_web_compiler_bg.wasm': '@TYPST_WASM_SHA256@',
};
// The faces of the program's Typst that the booklets can use: its serif for
// the words and its monospace for the codes.
const FONTS = ['LibertinusSerif-Regular.otf', 'LibertinusSerif-Bold.otf', 'LibertinusSerif-Italic.otf',
  'LibertinusSerif-BoldItalic.otf', 'DejaVuSansMono.ttf', 'DejaVuSansMono-Bold.ttf',
  'DejaVuSansMono-Oblique.ttf', 'DejaVuSansMono-BoldOblique.ttf'];

// Errors the page shows as they are, in Russian like the program's.
class PageError extends Error {}

async function fetchBytes(path) {
  let response;
  try {
    response = await fetch(path, { cache: 'no-store', credentials: 'omit' });
  } catch (e) {
    throw new PageError(`не удалось загрузить ${path}: ${e.message}`);
  }
  if (!response.ok) throw new PageError(`не удалось загрузить ${path}: ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// A module runs only when its bytes are the ones `make web` built.
async function checkedModule(path) {
  if (!globalThis.crypto || !crypto.subtle) {
    throw new PageError('браузер не даёт проверить файлы страницы: откройте её по https:// или с 127.0.0.1');
  }
  const bytes = await fetchBytes(path);
  const sum = hex(await crypto.subtle.digest('SHA-256', bytes));
  if (sum !== SHA256[path]) {
    throw new PageError(`файл ${path} не тот, что был собран (SHA-256 ${sum}): страница его не запустит`);
  }
  return WebAssembly.compile(bytes);
}

let core = null;
let compiler = null;
let broken = false;
const templates = new Map();

async function prepare(progress) {
  if (!globalThis.crypto || typeof crypto.getRandomValues !== 'function') {
    throw new PageError('в браузере нет надёжного источника случайных чисел: книжку сделать нельзя');
  }
  if (!core) {
    progress('check');
    core = await checkedModule('core.wasm');
  }
  if (!compiler) {
    progress('load');
    const typstModule = await checkedModule('typst/typst_ts_web_compiler_bg.wasm');
    await initTypst({ module_or_path: typstModule });
    const builder = new TypstCompilerBuilder();
    builder.set_dummy_access_model();
    for (const font of FONTS) await builder.add_raw_font(await fetchBytes('fonts/' + font));
    compiler = await builder.build();
  }
}

// Runs the core once: the arguments as the program takes them, each ended by
// a NUL byte on its standard input; the filled document on its output.
function fill(args, template, templateBytes) {
  const encoder = new TextEncoder();
  const input = encoder.encode(args.map((a) => a + '\0').join(''));
  const out = [];
  const err = [];
  const wasi = new WASI(['codebook'], [], [
    new OpenFile(new File(input)),
    new ConsoleStdout((chunk) => out.push(chunk.slice())),
    new ConsoleStdout((chunk) => err.push(chunk.slice())),
    new PreopenDirectory('.', new Map([[template, new File(templateBytes, { readonly: true })]])),
  ], { debug: false });
  // Secure bytes or none: no other source is ever asked.
  wasi.wasiImport.random_get = (ptr, len) => {
    const bytes = new Uint8Array(instance.exports.memory.buffer, ptr, len);
    for (let i = 0; i < len; i += 65536) crypto.getRandomValues(bytes.subarray(i, Math.min(len, i + 65536)));
    return 0;
  };
  let instance;
  let status;
  try {
    instance = new WebAssembly.Instance(core, { wasi_snapshot_preview1: wasi.wasiImport });
    status = wasi.start(instance);
  } catch (e) {
    if (e instanceof WASIProcExit) status = e.code;
    else if (e instanceof WebAssembly.RuntimeError || e instanceof RangeError) {
      throw new PageError('не хватает памяти');
    } else throw e;
  }
  const decoder = new TextDecoder();
  const joined = (chunks) => {
    const all = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
    let at = 0;
    for (const c of chunks) { all.set(c, at); at += c.length; c.fill(0); }
    return all;
  };
  if (status !== 0) throw new PageError(decoder.decode(joined(err)).trim());
  const doc = joined(out);
  const text = decoder.decode(doc);
  doc.fill(0);
  // Cautions about the alphabet come on standard error of a run that went on.
  return { text, cautions: decoder.decode(joined(err)).trim() };
}

function typeset(doc) {
  compiler.add_source('/main.typ', doc);
  let result;
  try {
    result = compiler.compile('/main.typ', null, 'pdf', 1);
  } catch (e) {
    // A trap leaves the compiler unusable: the page starts a new worker.
    broken = e instanceof WebAssembly.RuntimeError;
    throw new PageError('typst: ' + (e && e.message ? e.message : String(e)));
  } finally {
    // The codes leave the compiler's sources at once.
    if (!broken) compiler.add_source('/main.typ', '');
  }
  const pdf = result instanceof Uint8Array ? result : result && result.result;
  if (!(pdf instanceof Uint8Array)) {
    const diagnostics = result && result.diagnostics ? JSON.stringify(result.diagnostics) : '';
    throw new PageError('typst не сделал PDF ' + diagnostics);
  }
  // Without its faces the compiler writes pages with no text and no error.
  const loaded = compiler.get_loaded_fonts().join('\n');
  for (const face of ['Libertinus Serif', 'DejaVu Sans Mono']) {
    if (!loaded.includes(face)) throw new PageError(`шрифт ${face} не загрузился`);
  }
  return pdf;
}

self.onmessage = async (event) => {
  const { args, template, source } = event.data;
  const progress = (stage) => self.postMessage({ type: 'progress', stage });
  try {
    await prepare(progress);
    if (!templates.has(template)) templates.set(template, await fetchBytes('templates/' + template));
    progress('draw');
    const { text: doc, cautions } = fill(args, template, templates.get(template));
    progress('typeset');
    // Lets the page show the stage before the long, blocking compile.
    await new Promise((resolve) => setTimeout(resolve, 0));
    const pdf = typeset(doc);
    // The filled source only when asked for, as the program's -source.
    const typ = source ? new TextEncoder().encode(doc) : null;
    self.postMessage({ type: 'done', pdf, source: typ, cautions }, typ ? [pdf.buffer, typ.buffer] : [pdf.buffer]);
  } catch (e) {
    if (!(e instanceof PageError)) broken = true;
    self.postMessage({ type: 'error', broken, message: e instanceof PageError ? e.message : 'ошибка страницы: ' + e });
  }
};
