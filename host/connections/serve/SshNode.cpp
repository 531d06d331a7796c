// The SSH side of a node: from the accepted connection to the shell channel the call runs on.
#ifdef TVX_HAVE_SSH
#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <libssh/server.h>

#include <string>

#include "host/call/LocalSession.h"
#include "host/connections/serve/ServeLog.h"
#include "host/connections/serve/ServeNode.h"
#include "host/connections/serve/SshTerminal.h"
#include "host/core/BbsFolder.h"
#include "host/core/HostFiles.h"
#include "host/storage/users/BbsUserStore.h"
#include "host/storage/users/PasswordHash.h"

namespace {

// The log-on loop wakes at least this often to look at the limits again, even when the client
// sends nothing.
constexpr int eventWaitMs = 200;
// Stands in for a setting of 0, "no limit", in both session time-outs: a day is long enough to
// count as none.
constexpr long noDrainLimitSeconds = 86400;

// What the SSH log-on has found out so far; the callbacks' user data.
struct SshLogOn {
  ServeNode *node = nullptr;
  const ServeSettings *settings = nullptr;
  BbsUserStore *store = nullptr;
  std::string logPath;
  int nodeNumber = 0;
  std::string peer;
  // Failed tries on this connection, held against the tries setting; bans across calls are decided
  // through afterFailedLogOn().
  int failures = 0;
  bool refused = false; // too many failures, or the address is banned now
  bool authenticated = false;
  int userNumber = -1;
  bool signUp = false;
  ssh_channel channel = nullptr;
  bool shell = false;
  std::string terminalType;
  int columns = 0, rows = 0;
  // Set only while runSsh() has a terminal on its stack; null before and after, so windowChange()
  // then just stores the size.
  SshTerminal *terminal = nullptr;
  // libssh keeps a pointer to this struct and does not copy it, so it lives here, where it
  // outlasts the use of the channel.
  ssh_channel_callbacks_struct channelCallbacks{};

  void log(bool error, const std::string &text) const {
    ServeLog::write(logPath, nodeNumber, error, text);
  }
};

// Called by libssh for each password try. Success records who the caller is for runSsh() to hand
// on; failure is logged, counted and passed to the node, and may set refused, which ends the
// log-on loop and denies any further try.
int authenticatePassword(ssh_session, const char *user, const char *password, void *data) {
  SshLogOn &state = *static_cast<SshLogOn *>(data);
  if (state.refused || state.authenticated)
    return SSH_AUTH_DENIED;
  std::string name = user != nullptr ? user : "";
  std::string secret = password != nullptr ? password : "";
  // With sign-up on, the name "new" is let in with any password and never looked up; userNumber
  // stays -1 and signUp tells the call what to do.
  if (state.settings->signUp && name == "new") {
    state.authenticated = true;
    state.signUp = true;
    return SSH_AUTH_SUCCESS;
  }
  BbsUser record;
  int number = -1;
  bool known = false;
  // A password over the limit never reaches the store: number stays -1 and known stays false, so
  // it is logged as an unknown name even if the name exists.
  if (secret.size() <= PasswordHash::maximumPasswordLength)
    number = LocalSession::authenticate(*state.store, name, secret, record, known);
  else
    PasswordHash::verifyAgainstNone(secret); // the same work as any other try
  if (number >= 0) {
    state.authenticated = true;
    state.userNumber = number;
    return SSH_AUTH_SUCCESS;
  }
  // Only a name of the user base goes to the log; anything else may be a password.
  state.log(true,
            (known ? "Failed log-on as \"" + name + "\"" : "Failed log-on with an unknown name") +
                " (SSH from " + state.peer + ")");
  ++state.failures;
  bool goOn =
      state.node->afterFailedLogOn([&state](const std::string &text) { state.log(false, text); });
  // With tries at 3 the third failure sets refused; a false from afterFailedLogOn() sets it
  // sooner.
  if (!goOn || state.failures >= state.settings->tries)
    state.refused = true;
  return SSH_AUTH_DENIED;
}

// The request comes before the terminal object exists, so type and size are kept here until
// runSsh() copies them into the connection.
int ptyRequest(ssh_session, ssh_channel, const char *term, int columns, int rows, int, int,
               void *data) {
  SshLogOn &state = *static_cast<SshLogOn *>(data);
  state.terminalType = term != nullptr ? term : "";
  state.columns = columns;
  state.rows = rows;
  return SSH_OK;
}

// Setting shell ends the loop in runSsh(), which then starts the call on this channel.
int shellRequest(ssh_session, ssh_channel channel, void *data) {
  SshLogOn &state = *static_cast<SshLogOn *>(data);
  if (channel != state.channel)
    return SSH_ERROR;
  state.shell = true;
  return SSH_OK;
}

int windowChange(ssh_session, ssh_channel, int columns, int rows, int, int, void *data) {
  SshLogOn &state = *static_cast<SshLogOn *>(data);
  state.columns = columns;
  state.rows = rows;
  if (state.terminal != nullptr)
    state.terminal->windowChanged(columns, rows);
  return SSH_OK;
}

// Returning null makes libssh turn the channel down, which is what happens before a good log-on
// and for a second channel.
ssh_channel openSession(ssh_session session, void *data) {
  SshLogOn &state = *static_cast<SshLogOn *>(data);
  if (!state.authenticated || state.channel != nullptr)
    return nullptr; // one shell a call
  state.channel = ssh_channel_new(session);
  if (state.channel == nullptr)
    return nullptr;
  ssh_channel_callbacks_struct &callbacks = state.channelCallbacks;
  callbacks.userdata = &state;
  callbacks.channel_pty_request_function = ptyRequest;
  callbacks.channel_shell_request_function = shellRequest;
  callbacks.channel_pty_window_change_function = windowChange;
  // Fills in the struct's size, by which libssh tells which callbacks it holds, so it has to come
  // before the struct is registered.
  ssh_callbacks_init(&callbacks);
  ssh_set_channel_callbacks(state.channel, &callbacks);
  return state.channel;
}

} // namespace

// Takes the call through key exchange, password log-on and shell request, then runs it with
// serve(). The result is 1 unless a shell was reached; from then on it is what serve() returns,
// which is also sent to the client as the exit status.
int ServeNode::runSsh(ssh_bind_struct *bind) {
  CallLimits limits;
  applyLimits(limits);
  BbsFolder folder(settings_.directory);
  BbsUserStore store(folder);

  SshLogOn state;
  state.node = this;
  state.settings = &settings_;
  state.store = &store;
  state.logPath = HostFiles::pathIn(folder.directory(), ServeLog::fileName);
  state.nodeNumber = node_;
  state.peer = peer_;

  ssh_session session = ssh_new();
  if (session == nullptr)
    return 1;
  // Until the shell, every wait of the key exchange is bounded by the log-on limit.
  long timeout = settings_.logOnSeconds > 0 ? settings_.logOnSeconds : noDrainLimitSeconds;
  ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &timeout);
  ssh_server_callbacks_struct callbacks{};
  callbacks.userdata = &state;
  callbacks.auth_password_function = authenticatePassword;
  callbacks.channel_open_request_session_function = openSession;
  ssh_callbacks_init(&callbacks);
  // Registered before the key exchange, so the handlers are in place when the client's first
  // requests come.
  ssh_set_server_callbacks(session, &callbacks);

  int result = 1;
  if (ssh_bind_accept_fd(bind, session, socket_) != SSH_OK ||
      ssh_handle_key_exchange(session) != SSH_OK) {
    state.log(false,
              "SSH call from " + peer_ + " ended before the log-on: " + ssh_get_error(session));
    ssh_free(session);
    return result;
  }
  ssh_set_auth_methods(session, SSH_AUTH_METHOD_PASSWORD);
  ssh_event event = ssh_event_new();
  ssh_event_add_session(event, session);
  // The callbacks run inside the poll, on this thread, so state needs no lock. The loop ends on a
  // shell, a refusal, a passed limit or a lost connection, and only the first leads to a call.
  while (!state.shell && !state.refused && limits.expired() == CallLimits::Reason::None) {
    if (ssh_event_dopoll(event, eventWaitMs) == SSH_ERROR || !ssh_is_connected(session))
      break;
  }
  // The session leaves the event before the event is freed, because the terminal goes on reading
  // from it directly.
  ssh_event_remove_session(event, session);
  ssh_event_free(event);

  if (state.shell) {
    // From here the session's time-out bounds how long a write waits for the client's window.
    long drain = settings_.drainSeconds > 0 ? settings_.drainSeconds : noDrainLimitSeconds;
    ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &drain);
    SshTerminal terminal(session, state.channel, limits);
    // Set before the probe, since its reads can already bring in window changes.
    state.terminal = &terminal;
    Connection connection("SSH", terminal, limits);
    connection.abilities = TerminalProbe::detect(terminal, settings_.probeMilliseconds);
    connection.columns = state.columns;
    connection.rows = state.rows;
    // The connection points into the terminal, so the terminal is declared first and destroyed
    // last.
    connection.onWindowSize = &terminal.onWindowSize;
    connection.terminalType = state.terminalType;
    connection.userNumber = state.userNumber;
    connection.signUp = state.signUp;
    result = serve(connection);
    // The closing calls below may still process a window change, which must not reach a terminal
    // about to go out of scope.
    state.terminal = nullptr;
    // The client needs the exit status ahead of the close; on a channel already closed there is no
    // one to tell.
    if (!terminal.isClosed()) {
      ssh_channel_request_send_exit_status(state.channel, static_cast<std::uint32_t>(result));
      ssh_channel_send_eof(state.channel);
      ssh_channel_close(state.channel);
    }
  } else if (limits.reason() == CallLimits::Reason::LogOnTime) {
    // A refused caller or a dropped connection ends without this line; the failed tries were
    // logged as they happened.
    state.log(false, "no log-on within " + std::to_string(settings_.logOnSeconds) +
                         " seconds (SSH from " + peer_ + "): hung up");
  }
  // The channel is not freed by itself: ssh_free() releases the channels still belonging to the
  // session.
  ssh_disconnect(session);
  ssh_free(session);
  return result;
}
#endif
