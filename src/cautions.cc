#include "src/cautions.h"

#include <cstdio>
#include <iterator>
#include <unordered_set>

#include "base/utf8.h"
#include "src/names.h"

namespace codebook {

namespace {

// The booklet's own lists, character for character (a test reads them
// from the template and compares).
constexpr std::u32string_view kMarkTwins[] = {
    U"ЕЁЀ",     U"ИЙЍ",     U"ШЩ",      U"ЪЬ",      U"еёѐ",   U"ийѝ",
    U"шщ",      U"ъь",      U"ІЇ",      U"ії",      U"ГҐЃ",   U"гґѓ",
    U"УЎ",      U"уў",      U"КЌ",      U"кќ",      U"I1",    U"l1",
    U"O0",      U"o0",      U"Z2",      U"z2",      U"S5",    U"s5",
    U"B8",      U"AÀÁÂÃÄÅ", U"CÇ",      U"EÈÉÊË",   U"IÌÍÎÏ", U"NÑ",
    U"OÒÓÔÕÖØ", U"UÙÚÛÜ",   U"YÝ",      U"aàáâãäå", U"cç",    U"eèéêë",
    U"iìíîï",   U"nñ",      U"oòóôõöø", U"uùúûü",   U"yýÿ",   U"ΑΆ",
    U"ΕΈ",      U"ΗΉ",      U"ΙΊΪ",     U"ΟΌ",      U"ΥΎΫ",   U"ΩΏ",
    U"αά",      U"εέ",      U"ηή",      U"ιίϊΐ",    U"οό",    U"υύϋΰ",
    U"ωώ",
};
constexpr std::u32string_view kScriptTwins[] = {
    U"AАΑ", U"BВΒ", U"CС",  U"EЕΕ", U"HНΗ", U"IІΙӀ", U"JЈ",  U"KКΚ",
    U"MМΜ", U"NΝ",  U"OОΟ", U"PРΡ", U"QԚ",  U"SЅ",   U"TТΤ", U"WԜ",
    U"XХΧ", U"YУ",  U"YҮΥ", U"ZΖ",  U"ËЁ",  U"ÏЇ",   U"aа",  U"cс",
    U"dԁ",  U"eе",  U"hһ",  U"iі",  U"jј",  U"oоο",  U"pрρ", U"qԛ",
    U"sѕ",  U"vν",  U"wԝ",  U"xх",  U"yу",  U"ëё",   U"ïї",
};

// "U+0406": the code point beside the character, so that whoever edits
// -alphabet finds which of two alike characters is meant.
std::string named(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, " (U+%04lX)", static_cast<unsigned long>(c));
  std::string out;
  utf8::append(out, c);
  return out + buf;
}

void addPairs(std::span<const std::u32string_view> groups,
              const std::unordered_set<char32_t>& has, std::string& pairs) {
  for (const std::u32string_view group : groups) {
    std::u32string present;
    for (const char32_t c : group) {
      if (has.contains(c)) present += c;
    }
    for (std::size_t i = 0; i < present.size(); ++i) {
      for (std::size_t j = i + 1; j < present.size(); ++j) {
        if (!pairs.empty()) pairs += ", ";
        pairs += named(present[i]) + " и " + named(present[j]);
      }
    }
  }
}

// "1 строка", "3 строки", "16 строк".
std::string lines(std::uint64_t n) {
  const std::uint64_t last = n % 10, lastTwo = n % 100;
  const char* word = last == 1 && lastTwo != 11 ? "строка"
                     : last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)
                         ? "строки"
                         : "строк";
  return std::to_string(n) + " " + word;
}

// "на 6 месяцев" at two checks a month, until fewer than five lines are
// left, as page 1 reckons it.
std::string lastFor(std::uint64_t perPair) {
  const std::uint64_t months = perPair > 4 ? (perPair - 4) / 2 : 0;
  if (months < 1) return "не хватит и на месяц";
  return "хватит месяцев на " + std::to_string(months);
}

}  // namespace

std::span<const std::u32string_view> markTwinGroups() { return kMarkTwins; }
std::span<const std::u32string_view> scriptTwinGroups() { return kScriptTwins; }

std::optional<std::string> lookAlikeCaution(const Alphabet& alphabet) {
  const std::unordered_set<char32_t> has(alphabet.begin(), alphabet.end());
  std::string pairs;
  addPairs(kMarkTwins, has, pairs);
  addPairs(kScriptTwins, has, pairs);
  if (pairs.empty()) return std::nullopt;
  return "внимание: в алфавите есть знаки, которые в кодах легко спутать: " +
         pairs +
         "; книга называет их на первой странице, но надёжнее оставить из "
         "каждой пары один знак";
}

std::vector<std::string> bookletCautions(const Alphabet& alphabet,
                                         std::uint64_t count, std::uint64_t len,
                                         std::string_view names) {
  // Lines go to pairs of members as the booklet shares them out: floor(count
  // / 2) lines, split as evenly as can be over n(n − 1) / 2 pairs, the
  // smallest share counting; without two names, one share.
  const std::uint64_t members = shownNameCount(names);
  const std::uint64_t pairs = members < 2 ? 1 : members * (members - 1) / 2;
  const std::uint64_t need = 2 * kPairLeastLines * pairs;
  const std::string mend = "; сделайте новую книгу с -count " +
                           std::to_string(need) +
                           (members < 2 ? " на каждую пару своих" : "");
  if (count == 0) {
    return {"внимание: в книге нет кодов (-count 0), проверять нечем" + mend};
  }
  if (count == 1) {
    return {"внимание: в книге нет строк: в строке два кода, а -count 1" +
            mend};
  }
  std::vector<std::string> out;
  // The possible codes, counted up to the threshold: size^len may not fit
  // in 64 bits, and only whether it reaches the threshold matters.
  const std::uint64_t size = alphabet.size();
  std::uint64_t values = 1;
  for (std::uint64_t i = 0; i < len && values < kLeastCodeValues; ++i)
    values *= size;
  if (values < kLeastCodeValues) {
    // The shortest length that reaches the threshold, when one does.
    std::uint64_t least = 0;
    for (std::uint64_t v = 1; size > 1 && v < kLeastCodeValues; v *= size)
      ++least;
    const std::string better =
        size > 1 ? "; сделайте новую книгу с -len " + std::to_string(least)
                 : "; сделайте новую книгу с алфавитом больше одного знака";
    if (len == 0) {
      out.push_back("внимание: коды пустые (-len 0) и ничего не проверяют" +
                    better);
    } else {
      out.push_back("внимание: код легко угадать: с одной попытки 1 из " +
                    std::to_string(values) + " (-len " + std::to_string(len) +
                    ", знаков в алфавите: " + std::to_string(size) +
                    "), а нужно не чаще 1 из " +
                    std::to_string(kLeastCodeValues) + better);
    }
  }
  const std::uint64_t perPair = count / 2 / pairs;
  if (perPair < kPairLeastLines) {
    out.push_back(
        (members < 2
             ? "внимание: всего " + lines(perPair) + " кодов, меньше " +
                   std::to_string(kPairLeastLines) + " на пару своих: "
             : "внимание: на каждую пару имён только " + lines(perPair) +
                   " кодов, меньше " + std::to_string(kPairLeastLines) + ": ") +
        "при двух проверках в месяц " + lastFor(perPair) + mend);
  }
  if (std::optional<std::string> alike = lookAlikeCaution(alphabet))
    out.push_back(std::move(*alike));
  return out;
}

}  // namespace codebook
