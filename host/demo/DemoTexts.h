#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The files of the demo BBS that are text or fixed tables: the time bank's
// rules, the screen files and the protocol list.
class DemoTexts {
public:
  // Horavex.Ini with CR LF line ends: a General section and a section for
  // every level of the demo's level table, each giving every key, and OTHERS.
  static std::string bankRules();

  // A screen file in both forms: NAME.ANS (ANSI colours, CP437) for ANSI
  // callers and NAME.ASC (plain ASCII) for the others.
  struct Screen {
    std::string name;
    std::string ansi;
    std::string ascii;
  };
  // The welcome screen, the bank's help "Hx_Help" and no-access screen
  // "Hx_NoAcc", and the good-bye screen. The bank's two screens end with
  // "Press [Enter] to continue." and the byte 0x09, so the host waits for
  // Enter before the bank redraws or ends.
  static std::vector<Screen> screens(const std::string &bbsName);
  // The screen named in Horavex.Ini for levels without access.
  static constexpr const char *noAccessScreen = "Hx_NoAcc";
  static constexpr const char *welcomeScreen = "Welcome";
  static constexpr const char *goodbyeScreen = "Goodbye";

  // PROTOCOL.TVX, records of common/ProtocolRecord.h.
  static std::vector<std::uint8_t> protocolList();
};
