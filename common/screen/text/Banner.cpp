/*
 * Builds the plain and the coloured banner through one function, so that both keep the same
 * wording and layout and differ only in the colour codes put between the parts.
 */
#include "common/screen/text/Banner.h"

namespace {

constexpr int bannerWidth = 79;
// The horizontal line character of CP437.
constexpr char ruleCharacter = '\xc4';

String centred(String text) {
  text.justify(String::justifyCentre, bannerWidth);
  return text;
}

String bannerOf(const char *nameColour, const char *descriptionColour, const char *noticeColour,
                const char *ruleColour, const char *name, const char *version,
                const char *description, const char *notice) {
  String title(nameColour);
  title += name;
  title += " version ";
  title += version;
  title += ". ";
  title += descriptionColour;
  title += description;
  title += ".";
  String second(noticeColour);
  second += notice;
  // Centring waits until the title is whole, because the padding depends on its full length.
  String banner = centred(title);
  banner += "\n";
  banner += centred(second);
  banner += "\n";
  banner += ruleColour;
  // The rule already fills the whole width and needs no centring.
  banner += String(ruleCharacter, bannerWidth);
  return banner;
}

} // namespace

String makeBanner(const char *name, const char *version, const char *description,
                  const char *notice) {
  // Empty colour strings add nothing, which leaves pure text.
  return bannerOf("", "", "", "", name, version, description, notice);
}

String makeColourBanner(const char *name, const char *version, const char *description,
                        const char *notice) {
  return bannerOf("\x07", "\x06", "\x05", "\x07", name, version, description, notice);
}
