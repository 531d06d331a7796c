// Linked into every module (not into test programs): a module is a shared object that can also
// be executed. Started from a shell it prints the SDK banner and exits with code 1.
#include "contract/PluginHeader.h"

#include <unistd.h>

#if defined(__x86_64__)
#define TVX_INTERPRETER "/lib64/ld-linux-x86-64.so.2"
#elif defined(__aarch64__)
#define TVX_INTERPRETER "/lib/ld-linux-aarch64.so.1"
#elif defined(__i386__)
#define TVX_INTERPRETER "/lib/ld-linux.so.2"
#else
#error "no dynamic loader path known for this architecture"
#endif

// The interpreter path makes the kernel start the dynamic loader for the module; dlopen
// ignores it.
extern "C" const char tvxInterpreter[] __attribute__((section(".interp"), used)) = TVX_INTERPRETER;

// The module's entry point (linker option -e). The stack at process entry is not aligned for a
// call, hence the attribute.
extern "C" __attribute__((noreturn, force_align_arg_pointer, used)) void tvxSdkStart() {
  ssize_t written = write(1, PluginFormat::sdkBanner, sizeof PluginFormat::sdkBanner - 1);
  (void)written;
  _exit(1);
}
