#include "horautil/RecordRewrite.h"

#include "common/DosError.h"
#include "common/DosPath.h"
#include "common/System.h"
#include "horautil/FileSync.h"

namespace {

constexpr long long writebackStep = 4 * 1024 * 1024;

} // namespace

RecordRewrite::RecordRewrite(const String &sourceName, int recordSize)
    : sourceName_(sourceName), recordSize_(recordSize) {
  workName_ = sourceName_;
  workName_.directoryOnly();
  if (workName_ == sourceName_) {
    // A bare file name: the work file goes to the current directory.
    workName_.clear();
  }
  workName_ += workFileName;
}

RecordRewrite::~RecordRewrite() {
  closeBoth();
}

void RecordRewrite::closeBoth() {
  work_.close();
  source_.close();
}

bool RecordRewrite::open() {
  failedName_.clear();
  recordCount_ = 0;
  if (recordSize_ <= 0 || recordSize_ > longestRecord) {
    failedName_ = sourceName_;
    return false;
  }
  if (!source_.open(sourceName_.text(), DataFile::modeRead | DataFile::modeDenyWrite, bufferSize)) {
    failedName_ = sourceName_;
    return false;
  }
  if (!work_.open(workName_.text(), DataFile::modeCreate, bufferSize)) {
    failedName_ = workName_;
    closeBoth();
    return false;
  }
  FileSync::copyPermissions(source_.handle(), work_.handle());
  std::int32_t size = source_.size();
  recordCount_ = size > 0 ? size / recordSize_ : 0;
  return true;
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
  if (!source_.isOpen() || !work_.isOpen()) {
    closeBoth();
    return false;
  }
  if (!success) {
    closeBoth();
    return false;
  }
  // Everything of the new file on the disk before it takes the old name.
  if (work_.flush() != dosOk || FileSync::syncHandle(work_.handle()) != 0) {
    closeBoth();
    return false;
  }
  work_.close();
  // The source stays open (deny write) until the new file holds its name.
  // A DOS rename refuses an existing target; rename(2) replaces it in one
  // step, which is the point here.
  DosPath::Resolved from;
  DosPath::Resolved to;
  bool replaced = DosPath::resolve(workName_.text(), from) == dosOk && from.exists &&
                  DosPath::resolve(sourceName_.text(), to) == dosOk && to.exists &&
                  System::rename(from.linuxPath, to.linuxPath) == 0;
  if (replaced) {
    FileSync::syncDirectory(to.directory);
  }
  source_.close();
  return replaced;
}
