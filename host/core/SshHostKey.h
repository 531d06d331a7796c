#pragma once

#include <string>

// The BBS's SSH host key: an ed25519 private key in the BBS folder (SshHostKey, OpenSSH format,
// mode 0600), made by `tvxhost init` and by the first `tvxhost serve --ssh` on a BBS without
// one, and used on every start so that callers' clients know the board again.
namespace SshHostKey {

constexpr const char *fileName = "SshHostKey";

// True when this build can make and use SSH keys (libssh).
bool isAvailable();
// Makes the key at path unless a file is there; made tells which. False with a message in
// error when it cannot be made.
bool ensure(const std::string &path, bool &made, std::string &error);
// The key's SHA-256 fingerprint as OpenSSH prints it ("SHA256:..."), empty when unreadable.
std::string fingerprint(const std::string &path);

} // namespace SshHostKey
