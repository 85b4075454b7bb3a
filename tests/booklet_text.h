// What the booklet says in every shipped template, in Russian and in
// English: the box on page 1, the steps at the call, the key sentences of
// the part read at the meeting, and the form of the fingerprint. Shared by
// the tests that read typeset booklets back and by the protocol's model.
#ifndef CODEBOOK_TESTS_BOOKLET_TEXT_H_
#define CODEBOOK_TESTS_BOOKLET_TEXT_H_

#include <string>
#include <vector>

#include "tests/pdf_util.h"

namespace codebook::booklet {

// The protocol as the booklet prints it. Page 1's box: the one asked's
// steps in four lines.
inline const std::vector<std::string> kRule = {
    "Просят деньги, карту, код из СМС, документы, ключи, вещи, дверь, "
    "приехать, приложение — «Я перезвоню».",
    "Наберите телефон своего из книги.",
    "Вы сами набрали по книге — вы первым читаете левый код.",
    "Звонят вам, а вы ни о чём не просили — ничего не читайте.",
};

// At the call: the steps of the one asked and of the one who asks, each a
// transition of the model in tests/protocol_model_test.cc, in order.
inline const std::string kCallAskedTitle = "Вас просят о важном";
inline const std::vector<std::string> kCallAsked = {
    "Скажите «Я перезвоню», положите трубку.",
    "Наберите его телефон из книги.",
    "Спросите: «О чём ты просил?» Другое — ничего не делайте.",
    "На вашей с ним странице назовите номер первой незачёркнутой строки. "
    "Зачеркните её.",
    "Прочтите её левый код по буквам.",
    "Он читает правый код. Сверьте с правым кодом этой строки. Повторил ваш "
    "код — не тот. Не тот и после повтора — ничего не делайте, скажите "
    "своим.",
    "Совпал — сделайте только то, о чём он просил: деньги — на его карту из "
    "книги, не больше предела; вещи — ему в руки; дверь — ему самому; ехать "
    "— только к нему домой.",
};
inline const std::string kCallAskedNever =
    "Никогда, даже с кодом: коды и фото книги — никому; коды из СМС, "
    "приложения по чьей угодно просьбе, данные карты или паспорта, "
    "«безопасный счёт», деньги или карта курьеру, тайна от своих.";
inline const std::string kCallAskingTitle = "Вы просите о важном";
inline const std::vector<std::string> kCallAsking = {
    "Попросите и ждите звонка на ваш телефон из книги.",
    "Вам перезвонили на телефон из книги. Скажите, о чём просили, только "
    "если просили его вы сами, без подсказки, и правого кода по этой просьбе "
    "ещё не читали. Иначе — «Я ни о чём не просил», положите трубку.",
    "Он называет номер строки. Она с вашей с ним страницы и не зачёркнута? "
    "Зачеркните её. Нет — ничего не читайте.",
    "Он читает левый код. Сверьте с левым кодом этой строки. Не тот и после "
    "повтора — ничего не читайте.",
    "Совпал — зачеркните строки выше этой.",
    "Прочтите правый код по буквам.",
};
inline const std::string kCallAskingNever =
    "Код — только в таком звонке. Никому больше, ни частью.";

// Key sentences of the part read together at the meeting.
inline const std::vector<std::string> kProtocol = {
    "Читайте вместе при встрече",
    "Важное — деньги, наличные, карты, коды, ключи, документы, вещи, открыть "
    "дверь, поехать по адресу, поставить приложение.",
    "Остальное («купи хлеба») — без кода.",
    "Книгу отдают из рук в руки, при встрече.",
    "«та же книга ещё раз» — не берите.",
    "По телефону отпечаток не называйте и не спрашивайте.",
    "Каждый вписывает своё сам, при встрече: телефон, карту для денег, "
    "сколько можно прислать по телефону, свой адрес.",
    "«У меня новый телефон» — не верьте.",
    "У каждых двух своих своя страница, по порядку имён.",
    "Строки берут сверху вниз.",
    "Деньги — на его карту из книги и не больше предела.",
    "Никогда, даже с кодом: коды из СМС, приложения по чьей угодно просьбе, "
    "данные "
    "карты или паспорта по телефону, «безопасный счёт», деньги или карта "
    "курьеру, тайна от своих.",
    "Код читают только в звонке назад.",
    "У чужих кодов нет.",
    "Телефон организации найдите сами: в 112 или на её сайте, не в звонке, "
    "СМС или письме.",
    "Звонить в 112",
    "Есть только домашний — ничего важного по телефону.",
    "«Я ни о чём не просил» или заминка до номера строки — предупредите "
    "своих, и всё.",
    "Строка уже зачёркнута — возьмите следующую, один раз.",
    "Сбой: код не тот и после повтора, второй обрыв, другая просьба.",
    "До встречи с ним ничего важного по телефону между вами.",
    "Потеряли книгу — скажите всем.",
    "Остаются 112, консульство, свой, который приедет сам.",
    "Строки кончаются — меньше пяти на странице пары.",
    "Потом старые уничтожьте.",
    "Книгу не показывайте.",
    "Телефоны и карты своих",
};

// Four everyday words in small Cyrillic letters: nothing like a code, which
// is capitals and digits, and nothing a caller could pass off as one.
inline bool looksLikeAFingerprint(const std::vector<std::string>& words) {
  if (words.size() != 4) return false;
  for (const std::string& word : words) {
    const std::vector<std::string> c = pdf::characters(word);
    if (c.size() < 2 || c.size() > 6) return false;
    for (const std::string& ch : c) {
      if (ch != "ё" && (ch < "а" || ch > "я")) return false;
    }
  }
  return true;
}

// The same in English.
inline const std::vector<std::string> kRuleEn = {
    "They ask you for money, a card, a code sent by text, papers, keys, "
    "things, to open the door, a trip, an app? Say “I’ll call you back.”",
    "Dial the member’s phone from the booklet.",
    "You just dialled them yourself from the booklet? You read first: the "
    "left code.",
    "They call you and you asked for nothing? Read no code.",
};
inline const std::vector<std::string> kCallAskedEn = {
    "Say “I’ll call you back.” Hang up.",
    "Dial their phone number from the booklet.",
    "Ask: “What did you ask for?” Not the same? Do nothing.",
    "On the page you two share, say the number of the first line not crossed "
    "out. Cross it out.",
    "Spell out its left code.",
    "They read the right code. Compare it with this line’s right code. They "
    "say your left code back? Wrong. Still wrong after one repeat? Do "
    "nothing. Tell the members.",
    "It matches? Do only what they asked for. Money: to their card in the "
    "booklet, no more than written there. Things: into their hands. The "
    "door: open it only to them. A trip: only to their home.",
};
inline const std::vector<std::string> kCallAskingEn = {
    "Ask, then wait for a call on your phone number in the booklet.",
    "They call back on your number in the booklet. Say what you asked for "
    "only if you asked them yourself, with no one telling you to, and read "
    "no right code for it yet. Otherwise say “I asked for nothing” and hang "
    "up.",
    "They say a line number. Is the line on your page with them, and not "
    "crossed out? Cross it out. If not, read nothing.",
    "They read the left code. Compare it with this line’s left code. Still "
    "wrong after one repeat? Read nothing.",
    "It matches? Cross out the lines above this one.",
    "Spell out the right code.",
};
inline const std::vector<std::string> kProtocolEn = {
    "Read together when you meet",
    "Important means money, cash, cards, codes, keys, papers, things, opening "
    "the door, going to an address, installing an app.",
    "The rest (“buy bread”) needs no code.",
    "The booklet is handed over in person, at a meeting.",
    "Do not say or ask for the fingerprint on the phone.",
    "Each member writes their own details in every booklet, at a meeting: "
    "phone number, card for money, how much may be sent on a phone call, "
    "home address.",
    "“I have a new phone number”? Do not believe it.",
    "Every two members have a page of their own, in the order of the names.",
    "Take lines from the top down.",
    "Money: to their card in the booklet, no more than written there.",
    "Never, even with a code: codes sent by text, apps anyone asks for, card "
    "or passport details on the phone, a “safe account”, money or a card to "
    "a courier, keeping it secret from the members.",
    "Codes are read only in a call back.",
    "Strangers have no codes.",
    "Find their number yourself, on their website or from the emergency "
    "number (911 in the US, 999 in the UK, 112), never from the call, text "
    "or letter.",
    "Only a home phone? Nothing important by phone.",
    "The line is crossed out already? Take the next one, once.",
    "Until you meet, nothing important by phone between you two.",
    "Lost the booklet? Tell everyone.",
    "What is left: the emergency number, the consulate, a member who comes in "
    "person.",
    "Lines running out: fewer than five on a pair’s page.",
    "Then destroy the old ones.",
    "Do not show the booklet.",
    "Members’ phones and cards",
};

// Four everyday English nouns in small Latin letters.
inline bool looksLikeAnEnglishFingerprint(
    const std::vector<std::string>& words) {
  if (words.size() != 4) return false;
  for (const std::string& word : words) {
    if (word.size() < 3 || word.size() > 10) return false;
    for (char c : word) {
      if (c < 'a' || c > 'z') return false;
    }
  }
  return true;
}

}  // namespace codebook::booklet

#endif  // CODEBOOK_TESTS_BOOKLET_TEXT_H_
