// What the booklet says in every shipped template, in Russian and in
// English: the box on page 1, the steps at the call, the part read at the
// meeting, and the form of the fingerprint. Shared by
// the tests that read typeset booklets back and by the protocol's model.
#ifndef CODEBOOK_TESTS_BOOKLET_TEXT_H_
#define CODEBOOK_TESTS_BOOKLET_TEXT_H_

#include <string>
#include <vector>

#include "tests/pdf_util.h"

namespace codebook::booklet {

// The protocol as the booklet prints it. Page 1's box: the one asked's
// steps in short, and what is never done.
inline const std::vector<std::string> kRule = {
    "Просят деньги, карту, ключи, документы, открыть дверь, приехать — «Я "
    "перезвоню».",
    "Перезвоните с мобильного по книге.",
    "Набрали сами — первым читаете левый код.",
    "Не просили — ничего не читайте.",
    "Код из СМС, приложение, курьер, «безопасный счёт» — никогда.",
};

// At the call: the steps of the one asked and of the one who asks, each a
// transition of the model in tests/protocol_model_test.cc, in order.
inline const std::string kCallAskedTitle = "Вас просят о важном";
// Order matters beyond the reading: kProtocol sends the reader to step 6 of this list, the one
// that says what may be done once the codes match, so a step put in before it moves that
// reference. The line is crossed out in step 4, before its left code is spoken, so a call that
// breaks off cannot leave a half-used line to be taken again. Step 7 covers such breaks. If the
// asked says 5 and the other's first free line is 7, the asked crosses out up to 6 and names 7 on
// the second call.
inline const std::vector<std::string> kCallAsked = {
    "Скажите «Я перезвоню», положите трубку.",
    "Позвоните ему с мобильного, телефон наберите по книге. Не с домашнего, не "
    "в мессенджере.",
    "Спросите: «О чём ты просил?» Другое или больше денег — ничего не делайте. "
    "Другими словами — можно.",
    "На странице с вашими именами назовите первую незачёркнутую строку, "
    "зачеркните её. Прочтите её левый код по буквам.",
    "Он читает правый код. Не тот, что в строке, и после повтора — ничего не "
    "делайте, скажите своим.",
    "Совпал — делайте только это: деньги — на его карту из книги, не больше "
    "лимита; вещи — ему в руки; дверь — ему самому; поехать — к нему домой.",
    "Оборвалось — позвоните ещё раз, один раз. «Я прочёл» — делайте, только "
    "если весь код совпал. «У меня зачёркнута» — зачеркните строки до его "
    "первой незачёркнутой, позвоните снова. Вторая заминка или разница больше "
    "трёх строк — сбой.",
};
// Kept apart from the steps because it is a standing ban and not a move in the call. It also names
// card details, which the last line of kRule does not, so the two texts cannot share one string.
inline const std::string kCallAskedNever =
    "Код из СМС, приложение, данные карты, «безопасный счёт», курьер — "
    "никогда.";
// From here "you" is the one who asks and "he" the one asked, the reverse of kCallAsked. A step
// copied from one list to the other would therefore give its instruction to the wrong person.
inline const std::string kCallAskingTitle = "Вы просите о важном";
inline const std::vector<std::string> kCallAsking = {
    "Попросите и ждите звонка на ваш телефон из книги.",
    "Перезвонили? Просили вы сами, без подсказки, — скажите, о чём. Нет — «Я "
    "ни о чём не просил».",
    "Правый код уже прочли — скажите «Я прочёл», и всё.",
    "Он называет номер строки. Нет её на странице с вашими именами — не "
    "читайте. Зачёркнута — скажите «У меня зачёркнута» и номер первой "
    "незачёркнутой. Иначе зачеркните её.",
    "Он читает левый код. Не тот, что в строке, и после повтора — не читайте, "
    "скажите своим.",
    "Совпал — зачеркните строки с меньшими номерами, прочтите правый код по "
    "буквам.",
};
// Limits the codes to the call described by the steps above, the one that the asker waited for on
// the phone number in the booklet.
inline const std::string kCallAskingNever = "Код — только в таком звонке.";

// The part read together at the meeting, rule by rule, and the phones
// page's heading.
inline const std::vector<std::string> kProtocol = {
    "Читайте вместе при встрече",
    "Важное — деньги, карты, ключи, документы, вещи, открыть дверь, поехать. "
    "По звонку назад и коду — только как в шаге 6 «Вас просят». Другое "
    "(«впусти друга») — при встрече. «Купи хлеба» — без кода.",
    "Звонок назад — обычный звонок с мобильного, телефон набран по книге. Не с "
    "домашнего: его линию могут держать. Не в мессенджере. Только домашний или "
    "только Wi-Fi — просить можно, а по просьбе по телефону ничего важного не "
    "делайте.",
    "Никогда, даже с кодом — скажите «нет». Не называйте коды из СМС, данные "
    "карты и паспорта, не ставьте приложения по просьбе. Не платите и не "
    "отдавайте ничего, кроме того своего, кто просил: ни на «безопасный счёт», "
    "ни курьеру, ни на чужую карту, счёт, телефон, QR-код. Не скрывайте от "
    "своих. Велят попросить своего о важном или перевести деньги — это обман, "
    "кто бы ни велел.",
    "Телефон, карту и адрес каждый вписывает сам и меняет только при встрече. "
    "«Новый телефон» — не верьте. Лимит на неделю (с понедельника) пишет тот, "
    "кто посылает, рядом — сколько послал. Больше — при встрече.",
    "Страницы пар. У каждых двух своих — своя страница с их именами. Строки "
    "берут по порядку номеров. Зачеркнуть строку — поставить крестик в её "
    "квадратике. При встрече сверяйте зачёркнутые. Нет имён — впишите их "
    "вместе.",
    "Заминка — звонок оборвался или «у меня зачёркнута». Тот, кого просят, "
    "звонит ещё раз, один раз. Первые незачёркнутые разные, 5 и 7? Оба "
    "зачёркивают до 7. Правый код читают один раз, потом — «Я прочёл». Вторая "
    "заминка или разница больше трёх строк — сбой.",
    "Сбой — код не тот и после повтора, вторая заминка, другая просьба. "
    "Скажите остальным по телефонам из книги, а ему — при встрече или через "
    "своего. До встречи между вами ничего важного по телефону. «Я ни о чём не "
    "просил» — не сбой: предупредите остальных.",
    "Тревога — «я потерял книгу», «украли телефон», «мой телефон перехватили», "
    "«код не совпал». Верьте сразу, кто бы ни сказал: с ним ничего важного до "
    "встречи. Книга потеряна — ни с кем, до новых книг.",
    "Новости от чужих (банк, больница, полиция, авария) — положите трубку, "
    "позвоните своему по книге. Другой свой может успокоить, но не просить. Их "
    "телефон найдите сами: 112, официальный сайт. Звоните с мобильного. Ехать "
    "— только туда, где вашего нашли по вашему звонку. Платите только за свой "
    "проезд, документы — в приёмный покой.",
    "Книгу отдают из рук в руки, при встрече, не по почте и не с курьером. "
    "Сверьте слова внизу страниц: во всех книгах они одинаковые. По телефону "
    "их не называйте.",
    "Храните книгу отдельно от телефона и карт. Не показывайте, не "
    "фотографируйте. PDF печатают один раз, все книги сразу, и удаляют.",
    "Новые книги для всех — когда на странице пары меньше пяти незачёркнутых "
    "строк, пришёл новый свой или книга потеряна. Их раздают при встрече и "
    "берут со дня, о котором договорились; старые уничтожают.",
    "Телефоны и карты своих",
    "Лимит на неделю вписывает тот, кто посылает.",
};

// Four everyday words in small Cyrillic letters: nothing like a code, which
// is capitals and digits, and nothing a caller could pass off as one.
inline bool looksLikeAFingerprint(const std::vector<std::string>& words) {
  // Checked first, since the loop below would accept an empty list without looking at anything.
  // Three or five words fail here whatever they contain.
  if (words.size() != 4) return false;
  for (const std::string& word : words) {
    // Cyrillic letters take two bytes each in UTF-8, so word.size() would give 6 for the three
    // letters of "дом". The limits below are meant in letters, hence the split.
    const std::vector<std::string> c = pdf::characters(word);
    // Both ends are allowed: two letters pass and six pass, one or seven fail. An empty word fails
    // here too, before the letter loop could accept it for having no letters.
    if (c.size() < 2 || c.size() > 6) return false;
    for (const std::string& ch : c) {
      // Strings compare byte by byte as unsigned values, and for UTF-8 that is the order of the
      // code points, so the range from "а" to "я" holds just the 32 small letters when ch is one
      // character. "ё" is U+0451, past "я" at U+044F, and needs its own test. Capitals, digits,
      // Latin letters and punctuation such as a hyphen all sort below "а" and are refused.
      if (ch != "ё" && (ch < "а" || ch > "я")) return false;
    }
  }
  // Only the form has been tested: the words are not looked up in a list or compared with each
  // other, so one word repeated four times passes as well.
  return true;
}

// The same in English.
inline const std::vector<std::string> kRuleEn = {
    "They ask for money, a card, keys, papers, to open the door, to come over? "
    "“I’ll call you back.”",
    "Call back from your mobile phone, to the number in the booklet.",
    "You called them yourself? You read the left code first.",
    "You asked for nothing? Read no code.",
    "Codes sent by text, apps, a courier, a “safe account”: never.",
};
// The meeting text in kProtocolEn refers to this heading by its opening words, “They ask you”, so
// a new wording here needs the same change there.
inline const std::string kCallAskedTitleEn =
    "They ask you for something important";
// Keeps the seven steps of kCallAsked in the same order, which lets “step 6” in kProtocolEn point
// at the same rule as in Russian. Neighbouring literals join into one string and only a comma ends
// a step: a lost comma would merge two steps without a compile error, and a lost space at the end
// of a piece would run two words together.
inline const std::vector<std::string> kCallAskedEn = {
    "Say “I’ll call you back.” Hang up.",
    "Call them from your mobile phone: dial their number from the booklet. Not "
    "from a home phone, not in a messenger app.",
    "Ask: “What did you ask for?” Something else, or more money? Do nothing. "
    "Other words are fine.",
    "On the page with your two names, say the first line not crossed out, and "
    "cross it out. Spell out its left code.",
    "They read the right code. Not the one in the line, even after one repeat? "
    "Do nothing. Tell the members.",
    "It matches? Do only this. Money: to their card in the booklet, no more "
    "than the weekly limit. Things: into their hands. The door: open it only "
    "to them. A trip: only to their home.",
    "Cut off? Call again, once. “I read it”? Act only if the whole code "
    "matched. “I have it crossed out”? Cross out the lines before their first "
    "line not crossed out, and call again. A second hitch, or more than three "
    "lines apart: a failure.",
};
// Longer than the last line of kRuleEn by “card details”, as in the Russian pair, so a change to
// one does not carry over to the other.
inline const std::string kCallAskedNeverEn =
    "Codes sent by text, apps, card details, a “safe account”, a courier: "
    "never.";
inline const std::string kCallAskingTitleEn =
    "You ask them for something important";
inline const std::vector<std::string> kCallAskingEn = {
    "Ask, then wait for a call on your phone number in the booklet.",
    "They call back? If you asked yourself, unprompted, say what for. If not: "
    "“I asked for nothing.”",
    "Already read the right code? Say “I read it”, and that is all.",
    "They say a line number. Not on the page with your two names? Read "
    "nothing. Crossed out? Say “I have it crossed out” and your first line not "
    "crossed out. Not crossed out? Cross it out.",
    "They read the left code. Not the one in the line, even after one repeat? "
    "Read nothing. Tell the members.",
    "It matches? Cross out the lines with smaller numbers. Spell out the right "
    "code.",
};
// Stands outside the list above because it holds through the whole call and is not a step with a
// place in the order.
inline const std::string kCallAskingNeverEn =
    "Read a code only in such a call.";
inline const std::vector<std::string> kProtocolEn = {
    "Read together when you meet",
    "Important means money, cards, keys, papers, things, opening the door, "
    "going somewhere. With a call back and codes, only as in step 6 of “They "
    "ask you”. Anything else (“let my friend in”) in person. “Buy bread” needs "
    "no code.",
    "The call back is an ordinary call from your mobile phone to the number in "
    "the booklet. Not from a home phone: a caller can keep its line open. Not "
    "in a messenger app. Only a home phone or only Wi-Fi? You may ask, but do "
    "nothing important on a phone request.",
    "Never, even with a code: say no. Do not give codes sent by text, card or "
    "passport details; do not install apps anyone asks for. Pay or hand over "
    "nothing except to the member: not to a “safe account”, a courier, another "
    "card, account, phone number or QR code. Keep nothing secret from the "
    "members. Told to ask a member for something important, or to move money? "
    "It is a scam, whoever tells you.",
    "Phone, card and address: each member writes their own and changes them "
    "only at a meeting. “A new phone number”? Do not believe it. The weekly "
    "limit (from Monday) is written by the one who sends, with what they sent "
    "beside it. More only in person.",
    "Pair pages. Every two members have a page of their own, with their names. "
    "Take lines in order of number. To cross out a line, put a cross in its "
    "box. At every meeting, compare the lines crossed out. No names? Write "
    "them in together.",
    "A hitch: the call is cut off, or “I have it crossed out”. The one asked "
    "calls again, once. First lines not crossed out differ, 5 and 7? Both "
    "cross out up to 7. The right code is read once, then “I read it”. A "
    "second hitch, or more than three lines apart: a failure.",
    "A failure: still the wrong code after one repeat, a second hitch, a "
    "different request. Tell the others on their phones in the booklet, and "
    "that member in person or through a member. Until you meet, nothing "
    "important by phone between you. “I asked for nothing” is no failure: warn "
    "the others.",
    "A warning: “I lost my booklet”, “my phone was stolen”, “my number was "
    "taken”, “a code did not match”. Believe it at once, whoever says it: "
    "nothing important with that member until you meet. A booklet lost: with "
    "no one, until new booklets.",
    "News from strangers (a bank, hospital, police, an accident): hang up, "
    "call the member from the booklet. Another member may comfort you, but not "
    "ask. Find their number yourself, on the official website. Call from your "
    "mobile phone. Go only where your own call found your member. Pay only "
    "your own fare; papers to the admissions desk. In danger, call 911 (US), "
    "999 (UK) or 112.",
    "The booklet is handed over in person, at a meeting, never by mail or "
    "courier. Compare the check words at the foot of the pages: they are the "
    "same in every booklet. Never say them on the phone.",
    "Keep the booklet apart from your phone and cards. Do not show it or "
    "photograph it. The PDF is printed once, every copy at once, then deleted.",
    "New booklets for everyone when a pair’s page has fewer than five lines "
    "not crossed out, a new member joins, or a booklet is lost. They are "
    "handed out at a meeting and used from a day agreed there; the old ones "
    "are destroyed.",
    "Members’ phones and cards",
    "The weekly limit is written by the one who sends.",
};

// Four everyday English nouns in small Latin letters.
inline bool looksLikeAnEnglishFingerprint(
    const std::vector<std::string>& words) {
  // The count must be exact here too; without this test an empty list would fall through to the
  // final return and be accepted.
  if (words.size() != 4) return false;
  for (const std::string& word : words) {
    // Here size() can stand for the number of letters, since the loop below lets through only
    // one-byte characters. The limits are 3 and 10, both included, and differ from the 2 to 6 of
    // the Russian check.
    if (word.size() < 3 || word.size() > 10) return false;
    for (char c : word) {
      // Anything outside a to z fails, including capitals, digits, spaces and hyphens. A byte of a
      // non-ASCII character fails whether char is signed or not: it is then either negative, below
      // 'a', or at least 128, above 'z'.
      if (c < 'a' || c > 'z') return false;
    }
  }
  // As in the Russian check, this vouches for the form alone; that the words are nouns, or differ
  // from one another, is not tested.
  return true;
}

}  // namespace codebook::booklet

#endif  // CODEBOOK_TESTS_BOOKLET_TEXT_H_
