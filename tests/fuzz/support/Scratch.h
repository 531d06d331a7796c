#pragma once
// The scratch folder of a fuzz process: a private folder (under /dev/shm when it exists, so the
// many small files of a run never reach a disk) mapped as drive C: through TVX_DRIVES, removed
// when the process ends. Targets write their input there as the file the parser opens.
#include <string>

namespace Scratch {

// The Linux path of the folder; made, and TVX_DRIVES set, on the first call.
const std::string &root();
// root() + "/" + relative.
std::string path(const std::string &relative);
// Makes the folder (and its parents) below the root.
void makeFolder(const std::string &relative);
// Writes the bytes as the whole file (replacing it); false when that fails.
bool writeFile(const std::string &relative, const std::string &bytes);
std::string readFile(const std::string &relative);
bool exists(const std::string &relative);
void removeFile(const std::string &relative);
// The folder name below the root as a system folder whose caller log BINLOG.TX holds these
// bytes: its DOS path, "C:\\NAME\\".
std::string callerLogFolder(const std::string &name, const std::string &log);
// Removes everything inside the folder but keeps the folder itself.
void emptyFolder(const std::string &relative);

} // namespace Scratch
