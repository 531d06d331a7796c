#pragma once
// The caller's page of `tvxhost serve --web` as it was built (host/connections/web/page): one HTML
// file that holds the terminal widget, its style, the font and the page's own script.
#include <string_view>

namespace WebPage {

std::string_view html();
// The text in the page's title that the gateway replaces with the BBS's name.
constexpr std::string_view titleMark = "@@TVX_TITLE@@";

} // namespace WebPage
