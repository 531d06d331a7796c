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

} // namespace
