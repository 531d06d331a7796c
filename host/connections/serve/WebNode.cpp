// The web side of a node: a caller in a browser tab, on the socket the web gateway relays.
#include "host/connections/serve/ServeNode.h"
#include "host/connections/serve/WebTerminal.h"

int ServeNode::runWeb() {
  WebTerminal terminal(socket_);
  applyLimits(terminal.limits());
  Connection connection("web", terminal, terminal.limits());
  // The page's widget is an ANSI terminal of 80x25 that shows UTF-8; it is not probed.
  connection.columns = 80;
  connection.rows = 25;
  connection.abilities.ansi = true;
  connection.utf8 = true;
  return serve(connection);
}
