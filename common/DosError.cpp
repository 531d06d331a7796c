/*
 * Turns Linux errno values into DOS error codes by a linear search of a fixed table of pairs.
 * Several errno values share one DOS code, as ENOSPC, EDQUOT and EFBIG do with dosDiskFull, so the
 * errno cannot be recovered from the result.
 */
#include "common/DosError.h"

#include <cerrno>

namespace {

struct ErrnoMapping {
  int linuxError;
  int dosError;
};

// A sharing conflict is not an errno: the sharing layer reports
// dosAccessDenied itself. EACCES here is a permission refusal.
const ErrnoMapping errnoTable[] = {
    {ENOENT, dosFileNotFound},
    {ENOTDIR, dosPathNotFound},
    {ELOOP, dosPathNotFound},
    {EMFILE, dosTooManyOpenFiles},
    {ENFILE, dosTooManyOpenFiles},
    {EACCES, dosAccessDenied},
    {EPERM, dosAccessDenied},
    {EISDIR, dosAccessDenied},
    {ENOTEMPTY, dosAccessDenied},
    {EBUSY, dosAccessDenied},
    {ETXTBSY, dosAccessDenied},
    {EBADF, dosInvalidHandle},
    {ENOMEM, dosNotEnoughMemory},
    {EXDEV, dosNotSameDevice},
    {EROFS, dosWriteProtected},
    {EAGAIN, dosLockViolation},
    {EDEADLK, dosLockViolation},
    {ENOSPC, dosDiskFull},
    {EDQUOT, dosDiskFull},
    {EFBIG, dosDiskFull},
    {EEXIST, dosFileExists},
    {EINVAL, dosInvalidParameter},
    {ENAMETOOLONG, dosFileNameTooLong},
};

} // namespace

// Expects a positive errno: a negated one matches no row and gives dosGeneralFailure, so
// fromSystem() flips the sign first.
int dosErrorFromErrno(int error) {
  if (error == 0)
    return dosOk;
  for (const ErrnoMapping &mapping : errnoTable)
    if (mapping.linuxError == error)
      return mapping.dosError;
  return dosGeneralFailure;
}
