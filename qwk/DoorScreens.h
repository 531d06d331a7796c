#pragma once
// The door's screens: the banner (also the head of the main menu), the main menu and the
// configuration menu. Bytes 0x01 to 0x07 in the texts are the host's colour codes.
#include <cstdint>

namespace DoorScreens {

void banner();
// The banner, the packet mark when a packet archive exists, the menu lines and the prompt.
void mainMenu(bool packetCreated);
// The caller's archiver, protocol, maximum per area and whether QWKE is on.
void configMenu(const char *archiver, const char *protocol, uint16_t maximumMessages, bool qwke);

} // namespace DoorScreens
