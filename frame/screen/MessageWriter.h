#pragma once
// Leaving a message in one of the host's message areas: interactively (the caller types what the
// plug-in does not supply and writes the text in the host's editor) or from a text file. The
// host stores the message; this side prepares its header, drives the editor through the two
// exchange files of the current directory and asks the host to post.
//
// MsgInf, written just before the editor runs, six lines ended by CR LF:
//   1 sender   2 recipient   3 subject   4 messages in the area (decimal)   5 area name
//   6 "YES" for a private message, else "NO"
// MsgTmp: the file the editor leaves with the caller's text. It exists after the editor
// returned only when the caller saved; the host reads it when posting.
//
// Failures of the library (an undefined area, an unreadable file) go to the host log through
// libraryError, never to the caller's screen.
#include <cstdint>

#include "common/AreaRecord.h"
#include "common/String.h"

constexpr const char *messageInfoFile = "MsgInf";
constexpr const char *messageTextFile = "MsgTmp";

// Typed field sizes of the dialog, and how much of a supplied recipient or subject is used.
constexpr int typedRecipientLength = 36;
constexpr int typedSubjectLength = 65;
constexpr int suppliedRecipientLength = 35;
constexpr int suppliedSubjectLength = 69;

// The private flag of writeMessage: yes, no, or ask the caller.
enum MessagePrivacy : int { messagePublic = 0, messagePrivate = 1, messageAskPrivate = -1 };

// HostReadArea knows the number, the record carries that number and its name is not empty.
bool areaExists(int area);
// The name of a defined area; empty otherwise.
String messageAreaName(int area);

// The dialog: recipient and subject are asked when null, the private flag when it is
// messageAskPrivate; the caller then writes in the host's editor. True when a message was
// posted. An undefined area is logged and gives false at once; an empty subject ends the dialog
// with false before anything is written; leaving the editor without saving, or a refusal of the
// host, gives false after the pause.
bool writeMessage(const char *from, const char *to, int isPrivate, const char *subject, int area);

// Writes MsgInf in the current directory; nothing when the area cannot be read.
void writeMessageInfo(const char *from, const char *to, const char *subject, int area,
                      int isPrivate);

// Posts the text of a file: "\n", the header and "\n\n" (when given), every line of the file,
// "\n", then each footer given with "\n". False (logged) for an undefined area or a file that
// cannot be opened; otherwise true, whatever the host answers.
bool postFile(const char *fileName, int area, const char *from, const char *to, const char *subject,
              int isPrivate, const char *header = nullptr, const char *footer1 = nullptr,
              const char *footer2 = nullptr);
