/*
 * Makes the board's SSH host key once and prints its fingerprint, through libssh. Without
 * TVX_HAVE_SSH the same functions still link: ensure() then accepts a file that is there but
 * cannot make one, and fingerprint() is empty.
 */
#include "host/core/SshHostKey.h"

#include <sys/stat.h>
#include <unistd.h>

#ifdef TVX_HAVE_SSH
#include <libssh/libssh.h>
#endif

bool SshHostKey::isAvailable() {
#ifdef TVX_HAVE_SSH
  return true;
#else
  return false;
#endif
}

bool SshHostKey::ensure(const std::string &path, bool &made, std::string &error) {
  made = false;
  struct stat status {};
  // Anything at the path counts as the key; its content is not read here, so an existing key is
  // never overwritten.
  if (::stat(path.c_str(), &status) == 0)
    return true;
#ifdef TVX_HAVE_SSH
  ssh_key key = nullptr;
  if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key) != SSH_OK || key == nullptr) {
    error = "cannot make an ed25519 SSH host key";
    return false;
  }
  // Private from the first byte: the file is made under a umask that leaves others nothing.
  mode_t saved = umask(077);
  int written = ssh_pki_export_privkey_file(key, nullptr, nullptr, nullptr, path.c_str());
  umask(saved);
  ssh_key_free(key);
  // A partly written file must go, or the next ensure() would take it for the key.
  if (written != SSH_OK || ::chmod(path.c_str(), 0600) != 0) {
    ::unlink(path.c_str());
    error = "cannot write the SSH host key " + path;
    return false;
  }
  made = true;
  return true;
#else
  error = "this build has no SSH (libssh-dev was missing)";
  return false;
#endif
}

std::string SshHostKey::fingerprint(const std::string &path) {
#ifdef TVX_HAVE_SSH
  ssh_key key = nullptr;
  // No passphrase or callback is given, matching the export in ensure().
  if (ssh_pki_import_privkey_file(path.c_str(), nullptr, nullptr, nullptr, &key) != SSH_OK)
    return {};
  unsigned char *hash = nullptr;
  size_t length = 0;
  std::string text;
  // The hash, the printed text and the key are each freed by their own libssh call, also when
  // printing fails.
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == 0) {
    char *printed = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    if (printed != nullptr) {
      text = printed;
      ssh_string_free_char(printed);
    }
    ssh_clean_pubkey_hash(&hash);
  }
  ssh_key_free(key);
  return text;
#else
  (void)path;
  return {};
#endif
}
