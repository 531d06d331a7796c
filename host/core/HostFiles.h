#pragma once
// The host's files a session needs before a module runs, and where modules are found.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace HostFiles {

// The file of that name in a folder, ignoring letter case, by the one rule of DosPath::findEntry
// (of several spellings the first in byte order, whatever the spelling asked for); the name as
// spelt when there is none.
std::string pathIn(const std::string &folder, const std::string &name);

// Reads the 2000-byte configuration record; false with a message when the file is missing or
// short.
bool readConfig(const std::string &linuxPath, std::array<uint8_t, 2000> &record,
                std::string &error);
// The access-level rows (28 bytes each) of the file; none when it is missing.
std::vector<uint8_t> readLevelRows(const std::string &linuxPath);

// The module file of a name: a path to an existing file as given; else NAME.so (or the name as
// given) in the BBS folder, else in the modules folder of the build beside this program. Empty
// when there is none.
std::string findModule(const std::string &name, const std::string &bbsDirectory);

// The module's own path as the plug-in gets it as its first word: its DOS path when it lies on a
// mapped drive, else C:\ and its file name in upper case (as if installed in the BBS folder).
std::string moduleDosPath(const std::string &linuxPath);

} // namespace HostFiles
