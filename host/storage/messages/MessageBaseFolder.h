#pragma once

#include <memory>
#include <string>

#include "host/storage/messages/SqliteMessageBase.h"

// The message base of a BBS folder: the file Messages.db in it.
namespace MessageBaseFolder {
// The Linux path of the base file in a BBS folder.
std::string path(const std::string &bbsDirectory);
// Opens the folder's base; with mustExist a missing file is an error instead of being created.
// Null with a message in error on failure.
std::unique_ptr<SqliteMessageBase> open(const std::string &bbsDirectory, bool mustExist,
                                        std::string &error);
// The folder's base as a call uses it: the file must exist, and it is opened at its first use
// (SqliteMessageBase::openOnUse). Null with a message in error when the folder holds no base.
std::unique_ptr<SqliteMessageBase> openOnUse(const std::string &bbsDirectory, std::string &error);
} // namespace MessageBaseFolder
