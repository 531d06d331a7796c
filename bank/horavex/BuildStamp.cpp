// Compiled again whenever another source of the module changes, so the stamp is the build's.
#include "bank/horavex/BankScreen.h"

const char *bankBuildDate() {
  return __DATE__;
}
const char *bankBuildTime() {
  return __TIME__;
}
