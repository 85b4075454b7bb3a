// What the booklet says in every shipped template: the rule on page 1, the
// key sentences of the instruction, and the form of the fingerprint. Shared
// by the tests that read typeset booklets back.
#ifndef CODEBOOK_TESTS_BOOKLET_TEXT_H_
#define CODEBOOK_TESTS_BOOKLET_TEXT_H_

#include <string>
#include <vector>

#include "tests/pdf_util.h"

namespace codebook::booklet {

// The protocol as the booklet prints it: the rule on page 1 and the key
// sentences of the instruction at the end. Whoever asks reads; whoever is
// asked picks the number; whoever asks for nothing reads no code.
inline const std::vector<std::string> kRule = {
    "Кто просит, тот и читает код.",
    "Просят вас — номер кода выбираете вы.",
    "Ни о чём не просите — не читайте код никому.",
    "Нет кода — положите трубку.",
};
inline const std::vector<std::string> kProtocol = {
    "Кто просит, тот и читает код.",
    "Как просят, неважно: звонок, сообщение, у двери.",
    "одного из нас, о ком-то из нас или о вас самих",
    "Кто кому позвонил, неважно.",
    "Просят вас — номер выбираете вы.",
    "каждый раз новый. Номер, который подсказывают, не берите.",
    "код читает тот, кто просит",
    "Ни о чём не просите — не читайте код.",
    "Ни целиком, ни частью.",
    "Позвонить, ответить на звонок, спросить «это правда ты?» — не просьба.",
    "Коды из СМС тоже никому не называйте.",
    "даже если у вас он уже зачёркнут",
    "Чужим код не читают никогда.",
    "Кода нет, код не тот, заминка, «плохо слышно», «назови другой номер», "
    "«книга дома» — всё одно. Положите трубку.",
    "Позвоните сами тому из своих, от чьего имени просили, обычным звонком, "
    "по номеру, записанному в книге. Ничего не платите и не передавайте. "
    "Тайну не храните",
    "Поставьте крестик в квадрат рядом с кодом.",
    "Код не совпал — не зачёркивайте.",
    "У чужих кодов нет.",
    "Позвоните тому, о ком говорят, или другому из своих по номеру из книги.",
    "Беда, а книги с собой нет?",
    "Вписывайте и меняйте их только при встрече.",
    "Новую книгу отдают только из рук в руки.",
    "Книгу не показывайте никому.",
    "У кого-то осталось около десяти незачёркнутых кодов.",
    "Сверьте их, когда раздаёте книги",
    "По телефону отпечаток не называйте и не спрашивайте.",
    "Телефоны своих",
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
