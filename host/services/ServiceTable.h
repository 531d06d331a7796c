#pragma once
// Puts a session's services into a module's host-call table. Every entry is a plain function
// that calls the active session and, when the session has ended meanwhile (hang-up, time-out),
// leaves the plug-in's run entry through the module's early exit. Nothing with a destructor is
// alive in those functions when they do, so the jump skips only the plug-in's own frames.
#include "contract/PluginHeader.h"
#include "host/services/Session.h"

class ServiceTable {
public:
  // Fills all 256 entries: the services, and a guard for every number no service has (it logs the
  // call and answers 0).
  static void fill(uintptr_t *table);
  // The session the entries serve and the module whose early exit they take; null: none.
  static void activate(Session *session, const PluginHeader *module);
  static Session *active();
};
