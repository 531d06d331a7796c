#pragma once

// The DOS error codes that file operations keep as their last error, and the
// one table that turns a Linux errno into them.
enum DosError : int {
  dosOk = 0,
  dosInvalidFunction = 1,
  dosFileNotFound = 2,
  dosPathNotFound = 3,
  dosTooManyOpenFiles = 4,
  dosAccessDenied = 5,
  dosInvalidHandle = 6,
  dosNotEnoughMemory = 8,
  dosInvalidAccess = 12, // access bits 3 in an open mode
  dosInvalidDrive = 15,  // a drive letter that is not in the drive table
  dosNotSameDevice = 17, // rename across drives (file systems)
  dosNoMoreFiles = 18,   // a directory search found nothing (more)
  dosWriteProtected = 19,
  dosGeneralFailure = 31,   // anything without a closer DOS meaning
  dosSharingViolation = 32, // not used by open: a sharing conflict is dosAccessDenied
  dosLockViolation = 33,
  dosDiskFull = 39,
  dosFileExists = 80,
  dosInvalidParameter = 87,
  dosFileNameTooLong = 206,
};

// The DOS error for a Linux errno value; dosGeneralFailure for anything the
// table does not know.
int dosErrorFromErrno(int error);
