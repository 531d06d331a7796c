#include "horautil/RecordRewrite.h"

#include <string>
#include <unistd.h>

#include "common/DosError.h"
#include "common/DosPath.h"
#include "common/System.h"
#include "horautil/FileSync.h"

namespace {

constexpr long long writebackStep = 4 * 1024 * 1024;

// Runs of this process so far, so two rewrites in one process get two work
// files as well.
int workFilesMade = 0;

std::string directoryOf(const std::string &linuxPath) {
  std::size_t slash = linuxPath.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? std::string("/") : linuxPath.substr(0, slash);
}

std::string joinPath(const std::string &directory, const std::string &name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

// The name to show for a Linux path: its DOS path when it lies on a drive.
String shownName(const std::string &linuxPath) {
  std::string dos;
  return String(DosPath::toDos(linuxPath, dos) ? dos.c_str() : linuxPath.c_str());
}

} // namespace

RecordRewrite::RecordRewrite(const String &sourceName, int recordSize)
    : sourceName_(sourceName), recordSize_(recordSize) {}

RecordRewrite::~RecordRewrite() {
  abandon();
}

void RecordRewrite::abandon() {
  if (work_.isOpen()) {
    work_.close();
    System::removeFile(workPath_);
  }
  source_.close();
}

bool RecordRewrite::openSource() {
  DosPath::Resolved resolved;
  if (DosPath::resolve(sourceName_.text(), resolved) != dosOk) {
    return false;
  }
  // A symbolic link is followed, so the target is what gets replaced.
  sourcePath_ = resolved.linuxPath;
  std::string target;
  if (resolved.exists && System::resolveLinks(resolved.linuxPath, target) == 0) {
    sourcePath_ = target;
  }
  return source_.open(sourcePath_.c_str(), DataFile::modeReadWrite | DataFile::modeDenyWrite,
                      bufferSize);
}

bool RecordRewrite::createWork() {
  std::string directory = directoryOf(sourcePath_);
  System::FileStatus status;
  do {
    std::string name =
        "Temp" + std::to_string(::getpid()) + "-" + std::to_string(++workFilesMade) + ".$$$";
    workPath_ = joinPath(directory, name);
  } while (System::status(workPath_, status) == 0);
  workName_ = shownName(workPath_);
  if (!work_.open(workPath_.c_str(), DataFile::modeCreate, bufferSize)) {
    return false;
  }
  if (FileSync::keepOwnerAndMode(source_.handle(), work_.handle()) != 0) {
    ownerRefused_ = true;
    return false;
  }
  return true;
}

bool RecordRewrite::open() {
  abandon();
  failedName_.clear();
  workName_.clear();
  ownerRefused_ = false;
  recordCount_ = 0;
  if (recordSize_ <= 0 || recordSize_ > longestRecord || !openSource()) {
    failedName_ = sourceName_;
    abandon();
    return false;
  }
  if (!createWork()) {
    failedName_ = workName_;
    abandon();
    return false;
  }
  std::int64_t size = source_.size();
  recordCount_ = size > 0 ? static_cast<std::int32_t>(size / recordSize_) : 0;
  return true;
}

void RecordRewrite::reportOpenFailure(Console &console) const {
  if (ownerRefused_) {
    console.error("Error: Can't give " + workName_ + " the owner and group of " + sourceName_ +
                  " (run as the owner of the file or as root)!\n\a");
  } else {
    console.cannotOpen(failedName_);
  }
}

bool RecordRewrite::copy(const Visitor &visitor) {
  if (!source_.isOpen() || !work_.isOpen()) {
    return false;
  }
  std::uint8_t record[longestRecord];
  const std::uint16_t size = static_cast<std::uint16_t>(recordSize_);
  long long written = 0;
  long long writtenBack = 0;
  for (std::int32_t i = 0; i < recordCount_; ++i) {
    if (source_.read(record, size) != size) {
      return false;
    }
    if (visitor(record, i)) {
      if (work_.write(record, size) != size) {
        return false;
      }
      written += size;
      if (written - writtenBack >= writebackStep) {
        // Let the disk start on what is written while the copy goes on, so
        // the sync at the end has little left to wait for.
        if (work_.flush() != 0) {
          return false;
        }
        FileSync::startWriteback(work_.handle(), writtenBack, written - writtenBack);
        writtenBack = written;
      }
    }
  }
  return true;
}

bool RecordRewrite::finish(bool success) {
  if (!success || !source_.isOpen() || !work_.isOpen()) {
    abandon();
    return false;
  }
  // Everything of the new file on the disk before it takes the old name.
  if (work_.flush() != dosOk || FileSync::syncHandle(work_.handle()) != 0) {
    abandon();
    return false;
  }
  work_.close();
  // The source stays open (deny write) until the new file holds its name. A
  // DOS rename refuses an existing target; rename(2) replaces it in one
  // step, which is the point here.
  if (System::rename(workPath_, sourcePath_) != 0) {
    System::removeFile(workPath_);
    source_.close();
    return false;
  }
  FileSync::syncDirectory(directoryOf(sourcePath_));
  source_.close();
  return true;
}
