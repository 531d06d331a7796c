#include "host/connections/web/WebPage.h"

// The built page, linked in as it is (TVX_WEB_PAGE_FILE is its path in the build folder).
asm(".section .rodata\n"
    ".balign 16\n"
    ".global tvxWebPageStart\n"
    ".hidden tvxWebPageStart\n"
    "tvxWebPageStart:\n"
    ".incbin \"" TVX_WEB_PAGE_FILE "\"\n"
    ".global tvxWebPageEnd\n"
    ".hidden tvxWebPageEnd\n"
    "tvxWebPageEnd:\n"
    ".previous\n");

extern "C" const char tvxWebPageStart[];
extern "C" const char tvxWebPageEnd[];

namespace WebPage {

std::string_view html() {
  return std::string_view(tvxWebPageStart,
                          static_cast<std::size_t>(tvxWebPageEnd - tvxWebPageStart));
}

} // namespace WebPage
