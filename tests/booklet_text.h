// What the booklet says in every shipped template: the box on page 1, the
// steps at the call, the key sentences of the part read at the meeting, and
// the form of the fingerprint. Shared
// by the tests that read typeset booklets back.
#ifndef CODEBOOK_TESTS_BOOKLET_TEXT_H_
#define CODEBOOK_TESTS_BOOKLET_TEXT_H_

#include <string>
#include <vector>

#include "tests/pdf_util.h"

namespace codebook::booklet {

// The protocol as the booklet prints it. Page 1's box: the one asked's
// steps in four lines.
inline const std::vector<std::string> kRule = {
    "Просят деньги, ключи — «Я перезвоню».",
    "Наберите его телефон из книги.",
    "Набрали по книге — первым код читаете вы.",
    "Ни о чём не просили — ничего не читайте.",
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
    "Он читает правый код. Сверьте. Не тот и после повтора — ничего не "
    "делайте.",
    "Совпал — сделайте только то, о чём он просил, и только для него.",
};
inline const std::string kCallAskedNever =
    "Никогда, даже с кодом: коды из СМС, чужие приложения, данные карты, "
    "«безопасный счёт», курьер, тайна от своих.";
inline const std::string kCallAskingTitle = "Вы просите о важном";
inline const std::vector<std::string> kCallAsking = {
    "Попросите и ждите звонка на ваш телефон из книги.",
    "Вам перезвонили. Просили его вы сами, и он ещё не перезванивал? "
    "Скажите, о чём. Нет — «Я ни о чём не просил», положите трубку.",
    "Он называет номер строки. Она с вашей с ним страницы и не зачёркнута? "
    "Зачеркните её. Нет — ничего не читайте.",
    "Он читает левый код. Сверьте. Не тот и после повтора — ничего не "
    "читайте.",
    "Совпал — зачеркните строки выше этой.",
    "Прочтите правый код по буквам.",
};
inline const std::string kCallAskingNever =
    "Код — только в таком звонке. Никому больше, ни частью.";

// Key sentences of the part read together at the meeting.
inline const std::vector<std::string> kProtocol = {
    "Читайте вместе при встрече",
    "Важное — деньги, наличные, карты, ключи, документы, открыть дверь, "
    "поехать по адресу.",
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
    "Никогда, даже с кодом: коды из СМС, приложения по чужой просьбе, данные "
    "карты или паспорта по телефону, «безопасный счёт», деньги или карта "
    "курьеру, тайна от своих.",
    "Код читают только в звонке назад.",
    "У чужих кодов нет.",
    "Телефон организации найдите сами.",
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

}  // namespace codebook::booklet

#endif  // CODEBOOK_TESTS_BOOKLET_TEXT_H_
