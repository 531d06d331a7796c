#pragma once

#include <string>

// Line ends of message bodies. The base keeps a body with LF line ends whatever the poster used
// (CR LF, a lone CR or LF); the plug-ins read it with CR LF line ends, the form of the DOS host's
// texts (the QWK packer turns each CR into its line mark and drops the LFs).
namespace MessageText {
std::string toStored(const std::string &text);
std::string toHost(const std::string &text);
} // namespace MessageText
