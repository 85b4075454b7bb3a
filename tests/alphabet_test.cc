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
  // Every code point from U+0100 on that may stand in a code, until the
  // limit.
  std::u32string text;
  for (char32_t c = 0x100; text.size() < kMaxAlphabet; ++c) {
    if (!whyUnprintable(c)) text.push_back(c);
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

// Which characters may stand in a code: the refused ones by class, at the
// edges of their ranges, and their printing neighbours.
TEST(Alphabet, PrintableCharacters) {
  const struct {
    char32_t c;
    bool refused;
  } cases[] = {
      {U'A', false},   {U'Я', false},    {U'0', false},   {U'~', false},
      {0x20, true},    {0x09, true},     {0x0A, true},    {0x1F, true},
      {0x7F, true},    {0x9F, true},     {0xA0, true},    {0xA1, false},
      {0xAD, true},    {0xAE, false},    {0x200B, true},  {0x200F, true},
      {0x2028, true},  {0x3000, true},   {0xFEFF, true},  {0x0301, true},
      {0x20DD, true},  {0x0903, true},   {0xE000, true},  {0xF8FF, true},
      {0xF900, false}, {0xFDD0, true},   {0xFFFE, true},  {0xFFFD, false},
      {0x1FFFF, true}, {0x10FFFD, true}, {0x0378, true},  {0x1F600, false},
      {0xE0001, true}, {0xE0100, true},  {0x4E00, false}, {0x2028, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(whyUnprintable(c.c).has_value(), c.refused)
        << std::hex << static_cast<unsigned long>(c.c);
  }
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
