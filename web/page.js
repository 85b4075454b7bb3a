// The form: turns its fields into the program's options, hands them to the
// worker (worker.js) and offers the PDF it makes. Every check of the values
// is the core's, as in the program; this file only carries them.

// The ten templates, as the program ships them.
const TEMPLATES = [
  ['dravelinA7.typ', 'ru', 'A7', 'Маленькие страницы A7 (74 × 105 мм): дома на A4 или Letter, 6 страниц на листе, с одной стороны; как — на первой странице. Один файл на всю семью.',
    'Small A7 pages (74 × 105 mm): at home on A4 or Letter, 6 pages per sheet, one side; the first page says how. One file for the whole family.'],
  ['dravelinA4.typ', 'ru', 'A4', 'Домашний принтер, A4: восемь карточек 69 × 95 мм на листе, по копии на каждого названного.',
    'A home printer, A4: eight cards of 69 × 95 mm to a sheet, one copy for each member named.'],
  ['dravelinLetter.typ', 'ru', 'Letter', 'Домашний принтер, Letter: восемь карточек 65 × 97 мм на листе.',
    'A home printer, US Letter: eight cards of 65 × 97 mm to a sheet.'],
  ['dravelinA4Large.typ', 'ru', 'A4, крупный шрифт / large print', 'Крупный шрифт, A4: две карточки 135 × 185 мм на листе.',
    'Large print, A4: two cards of 135 × 185 mm to a sheet.'],
  ['dravelinLetterLarge.typ', 'ru', 'Letter, крупный шрифт / large print', 'Крупный шрифт, Letter: две карточки 128 × 185 мм на листе.',
    'Large print, US Letter: two cards of 128 × 185 mm to a sheet.'],
  ['dravelinA7En.typ', 'en', 'A7', 'A7 по-английски. Для латинских кодов выберите наборы «Латинские буквы» и «Цифры».',
    'A7 in English. For Latin codes choose the sets Latin letters and Digits.'],
  ['dravelinA4En.typ', 'en', 'A4', 'A4 по-английски: восемь карточек на листе.', 'A4 in English: eight cards to a sheet.'],
  ['dravelinLetterEn.typ', 'en', 'Letter', 'Letter по-английски: восемь карточек на листе.', 'US Letter in English: eight cards to a sheet.'],
  ['dravelinA4LargeEn.typ', 'en', 'A4, крупный шрифт / large print', 'A4 крупным шрифтом по-английски: две карточки на листе.',
    'A4 in large print, in English: two cards to a sheet.'],
  ['dravelinLetterLargeEn.typ', 'en', 'Letter, крупный шрифт / large print', 'Letter крупным шрифтом по-английски: две карточки на листе.',
    'US Letter in large print, in English: two cards to a sheet.'],
];

const EN = {
  title: 'Codebook',
  intro: 'Codes for a family: with them you know each other on the phone. This page makes the booklet here, in this tab: it sends nothing and keeps nothing.',
  name: 'Who uses the booklet',
  'name-help': 'A group name or names separated by commas, for example: Family or Anya,Boris. At most 24 names. May be left empty.',
  template: 'Booklet',
  count: 'How many codes',
  'count-help': 'Up to 10000.',
  len: 'Code length',
  'len-help': 'Characters in a code, up to 32.',
  alphabet: 'What the codes are made of',
  'alpha-default': 'The usual set:',
  'alpha-presets': 'Sets of characters',
  'preset-ru': 'Russian letters',
  'preset-en': 'Latin letters',
  'preset-num': 'Digits',
  'preset-spec': 'Symbols',
  'alpha-custom': 'Your own alphabet',
  'alphabet-text': 'Your own alphabet: every character in a row',
  'alphabet-help': 'Every character in a row, no spaces between them; repeats do not count.',
  source: 'Also save the booklet’s Typst source (out.typ)',
  'save-source': 'Save out.typ',
  make: 'Make the booklet',
  'result-title': 'The booklet is ready',
  save: 'Save out.pdf',
  saved: 'The file is saved. Print it, then delete the file from your downloads folder and from the bin.',
  'notes-title': 'Important',
  'note-print': 'Print the booklet and delete the PDF file: from your downloads folder and from the bin. The codes belong on paper only.',
  'note-local': 'This browser chooses the codes with its secure random number generator. The page sends and saves nothing; once the tab is closed the codes are nowhere.',
  'note-cli': 'More than 10000 codes, your own template and your own fonts: the codebook program does them.',
  ru: 'In Russian', en: 'In English',
  check: 'Checking the page’s files…', load: 'Loading the typesetter (once, a few seconds)…',
  draw: 'Choosing the codes…', typeset: 'Typesetting the PDF…', done: 'Done.',
};
const STAGES_RU = {
  ru: 'По-русски', en: 'По-английски',
  check: 'Проверка файлов страницы…', load: 'Загрузка вёрстки (один раз, несколько секунд)…',
  draw: 'Выбор кодов…', typeset: 'Вёрстка PDF…', done: 'Готово.',
};
const STAGE_STEP = { check: 1, load: 1, draw: 2, typeset: 3, done: 4 };

const $ = (id) => document.getElementById(id);
const RU = {};
for (const element of document.querySelectorAll('[data-t]')) RU[element.dataset.t] = element.textContent;
let lang = 'ru';
const word = (key) => (lang === 'en' ? EN[key] : RU[key] ?? STAGES_RU[key]);

function fillTemplates() {
  const select = $('template');
  const chosen = select.value || TEMPLATES[0][0];
  select.textContent = '';
  for (const group of ['ru', 'en']) {
    const optgroup = document.createElement('optgroup');
    optgroup.label = lang === 'en' ? EN[group] : STAGES_RU[group];
    for (const [file, language, paper] of TEMPLATES) {
      if (language !== group) continue;
      const option = document.createElement('option');
      option.value = file;
      option.textContent = `${paper} — ${file}`;
      optgroup.append(option);
    }
    select.append(optgroup);
  }
  select.value = chosen;
  describeTemplate();
}

function describeTemplate() {
  const entry = TEMPLATES.find(([file]) => file === $('template').value);
  $('template-help').textContent = entry[lang === 'en' ? 4 : 3];
}

function setLanguage(next) {
  lang = next;
  document.documentElement.lang = next;
  for (const element of document.querySelectorAll('[data-t]')) element.textContent = word(element.dataset.t);
  document.title = word('title');
  $('lang-ru').setAttribute('aria-pressed', String(next === 'ru'));
  $('lang-en').setAttribute('aria-pressed', String(next === 'en'));
  fillTemplates();
  if (shownStage) showStage(shownStage);
}

function syncAlphabet() {
  const mode = document.querySelector('input[name=alpha]:checked').value;
  for (const box of $('presets').querySelectorAll('input')) box.disabled = mode !== 'presets';
  $('alphabet').disabled = mode !== 'custom';
}

// The form as the program's arguments: the same names and values a user
// would type after `codebook`.
function argumentsOfForm() {
  const args = ['-doc=' + $('template').value, '-count=' + $('count').value.trim(), '-len=' + $('len').value.trim()];
  const name = $('name').value.trim();
  if (name) args.push('-name=' + name);
  const mode = document.querySelector('input[name=alpha]:checked').value;
  if (mode === 'presets') {
    const presets = [...$('presets').querySelectorAll('input:checked')].map((box) => box.value);
    // No set chosen is no alphabet, which the core refuses in its words.
    args.push(presets.length ? '-alphabet-preset=' + presets.join(',') : '-alphabet=');
  } else if (mode === 'custom') {
    args.push('-alphabet=' + $('alphabet').value);
  }
  return args;
}

let shownStage = null;
function showStage(stage) {
  shownStage = stage;
  $('progress').hidden = stage === null;
  if (stage) $('progress').value = STAGE_STEP[stage];
  $('status-text').textContent = stage ? word(stage) : '';
}

function showError(message) {
  $('error').hidden = !message;
  $('error').textContent = message ? (lang === 'en' ? 'Error: ' : 'Ошибка: ') + message : '';
}

let worker = null;
// The object URLs of the files on offer, by link id.
const urls = new Map();

function forget(link) {
  if (urls.has(link)) URL.revokeObjectURL(urls.get(link));
  urls.delete(link);
  $(link).removeAttribute('href');
}

function offer(link, bytes, type) {
  urls.set(link, URL.createObjectURL(new Blob([bytes], { type })));
  $(link).href = urls.get(link);
}

function forgetPdf() {
  forget('save');
  forget('save-source');
  $('result').hidden = true;
  $('saved').hidden = true;
  $('source-link').hidden = true;
}

function make(event) {
  event.preventDefault();
  forgetPdf();
  showError(null);
  $('make').disabled = true;
  $('form').setAttribute('aria-busy', 'true');
  worker ??= new Worker('worker.js', { type: 'module' });
  worker.onmessage = ({ data }) => {
    if (data.type === 'progress') {
      showStage(data.stage);
      return;
    }
    $('make').disabled = false;
    $('form').removeAttribute('aria-busy');
    if (data.type === 'error') {
      // A worker whose compiler trapped is not asked again.
      if (data.broken) {
        worker.terminate();
        worker = null;
      }
      showStage(null);
      showError(data.message);
      $('error').focus();
      return;
    }
    showStage('done');
    offer('save', data.pdf, 'application/pdf');
    if (data.source) {
      offer('save-source', data.source, 'text/plain;charset=utf-8');
      $('source-link').hidden = false;
    }
    $('cautions').textContent = data.cautions;
    $('cautions').hidden = !data.cautions;
    $('result').hidden = false;
    $('save').focus();
  };
  worker.onerror = (e) => {
    $('make').disabled = false;
    $('form').removeAttribute('aria-busy');
    showStage(null);
    showError('ошибка страницы: ' + (e.message || 'worker'));
  };
  worker.postMessage({ args: argumentsOfForm(), template: $('template').value, source: $('source').checked });
}

// Once saved, the page lets go of the file: each link works once (the
// download needs the URL for a moment after the click).
for (const link of ['save', 'save-source']) {
  $(link).addEventListener('click', () => {
    setTimeout(() => {
      forget(link);
      if (link === 'save') $('saved').hidden = false;
    }, 1500);
  });
}

$('form').addEventListener('submit', make);
$('template').addEventListener('change', describeTemplate);
for (const radio of document.querySelectorAll('input[name=alpha]')) radio.addEventListener('change', syncAlphabet);
$('lang-ru').addEventListener('click', () => setLanguage('ru'));
$('lang-en').addEventListener('click', () => setLanguage('en'));
$('error').tabIndex = -1;
fillTemplates();
syncAlphabet();
$('not-started').hidden = true;
