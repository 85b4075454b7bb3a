#include "src/alphabet.h"

#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"
#include "tests/test_util.h"

namespace codebook {
namespace {

TEST(Alphabet, Table) {
  const std::string ru = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
  const std::string en = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const struct {
    std::string alphabet;
    std::string presets;
    std::string expected;  // empty means the empty-alphabet error
  } cases[] = {
      {"АБВГДЕЖЗИКЛМНОПРСТУФХЧШЭЮЯ1234567890", "",
       "АБВГДЕЖЗИКЛМНОПРСТУФХЧШЭЮЯ1234567890"},
      {"xyz", "ru,num", ru + "0123456789"},
      {"", "en,en", en},
      {"", "en, ru", en},  // " ru" is not a preset name
      {"", "EN,Ru,,", ""},
      {"", "", ""},
      {"abc", "num", "0123456789"},
      {"", "spec", "!@#$%^&*()~-_=+[]{}|;:,.<>?"},
      {"", ",num,", "0123456789"},
      {"ABAСA", "", "ABС"},  // Latin A and Cyrillic С differ
      {"zyxZ", "", "zyxZ"},  // order kept, nothing sorted
      // Broken UTF-8: every byte that begins no valid sequence is one U+FFFD,
      // and repeats of it collapse like any other character.
      {"a\xff\xd0"
       "b\xe0\x80",
       "",
       "a\xef\xbf\xbd"
       "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alphabet + " / " + c.presets);
    const Result<Alphabet> r = assembleAlphabet(c.alphabet, c.presets);
    if (c.expected.empty()) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().message, "алфавит не может быть пустым");
    } else {
      ASSERT_OK(r);
      EXPECT_EQ(utf8::encode(std::u32string(r->begin(), r->end())), c.expected);
    }
  }
}

TEST(Alphabet, SizeLimit) {
  // Every code point from U+0100 on, skipping surrogates, until the limit.
  std::u32string text;
  for (char32_t c = 0x100; text.size() < kMaxAlphabet; ++c) {
    if (c < 0xD800 || c > 0xDFFF) text.push_back(c);
  }
  std::string exact = utf8::encode(text);
  Result<Alphabet> full = assembleAlphabet(exact + exact, "");
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full->size(), kMaxAlphabet);

  Result<Alphabet> over = assembleAlphabet(exact + "A", "");
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().message,
            "алфавит слишком велик: больше 65535 различных символов");
}

TEST(Utf8, DecodeMatchesReplacementRule) {
  const struct {
    std::string in;
    std::u32string out;
  } cases[] = {
      {"Ж€😀", U"Ж€😀"},
      {"\xc0\xaf", U"\uFFFD\uFFFD"},                      // overlong
      {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xe2\x82", U"\uFFFD\uFFFD"},                      // cut short
      {"\xe2\x82x", U"\uFFFD\uFFFDx"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8::decode(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace codebook
