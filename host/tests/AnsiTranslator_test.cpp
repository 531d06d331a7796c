#include "host/terminal/AnsiTranslator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Plain bytes are looked at sixteen at a time: every byte value, at every place of a block and
// next to others, must come out as it does alone.
TEST(AnsiTranslator, EveryByteTranslatesTheSameAloneAndInsideLongText) {
  Palette palette;
  for (CharacterSet set : {CharacterSet::Cp437, CharacterSet::Utf8}) {
    AnsiTranslator translator(palette, set);
    for (int value = 0; value < 256; ++value) {
      char c = static_cast<char>(value);
      std::string alone = translator.translate(std::string(1, c));
      for (size_t place = 0; place < 34; ++place) {
        std::string text = std::string(place, 'a') + c + std::string(40 - place, 'b');
        EXPECT_EQ(translator.translate(text),
                  std::string(place, 'a') + alone + std::string(40 - place, 'b'))
            << "byte " << value << " at " << place;
      }
      std::string many(40, c);
      std::string expected;
      for (int i = 0; i < 40; ++i)
        expected += alone;
      EXPECT_EQ(translator.translate(many), expected) << "byte " << value << " repeated";
    }
  }
}

// keepsCrLfText tells the texts that come back from translation as they stand once the CR of
// each CR LF is cut, so that a screen file's block can go out whole.
TEST(AnsiTranslator, TellsTheTextsThatTranslateBackToThemselvesWithoutTheirCrs) {
  Palette palette;
  const struct {
    std::string text;
    bool cp437;
    bool utf8;
  } cases[] = {
      {"plain text\r\nnext line\r\n", true, true},
      {"\x1b[1;33m\xc9\xcd\xbb\x1b[0m\r\n", true, false}, // CP437 frames go raw only
      {"a lone line feed\n", false, false},
      {"\nat the start", false, false},
      {"a lone CR\rstays\b", true, true},
      {"colour \x03"
       "code\r\n",
       false, false},
      {"clear \x0c", false, false},
      {"a tab\t", false, false},
      {"delete \x7f", false, false},
      {std::string(15, 'a') + "\r\n" + std::string(20, 'b'), true, true}, // CR LF over a block
      {std::string(16, 'a') + "\n" + std::string(20, 'b'), false, false},
      {std::string(40, 'a') + "\x01", false, false},
  };
  AnsiTranslator cp437(palette, CharacterSet::Cp437);
  AnsiTranslator utf8(palette, CharacterSet::Utf8);
  for (const auto &c : cases) {
    EXPECT_EQ(cp437.keepsCrLfText(c.text.data(), c.text.size()), c.cp437) << c.text;
    EXPECT_EQ(utf8.keepsCrLfText(c.text.data(), c.text.size()), c.utf8) << c.text;
    // What it says holds: cut and translated, the text comes back.
    for (const AnsiTranslator *translator : {&cp437, &utf8}) {
      if (!translator->keepsCrLfText(c.text.data(), c.text.size()))
        continue;
      std::string cut;
      for (size_t i = 0; i < c.text.size(); ++i)
        if (!(c.text[i] == '\r' && i + 1 < c.text.size() && c.text[i + 1] == '\n'))
          cut += c.text[i];
      EXPECT_EQ(translator->translate(cut), c.text);
    }
  }
}

} // namespace
