#pragma once

#include <csignal>
#include <functional>
#include <string>

// The web side of `tvxhost serve --web`, a process of its own beside the server: on one port it
// serves the caller's page (HTTP, one page, the terminal widget built into it) and the WebSocket
// the page calls back on, both with libwebsockets. Each WebSocket is one caller: the gateway
// makes a stream socket pair for him, hands one end to the server (over serverSocket, with the
// caller's address), which gives it a node like any telnet caller, and relays the call's messages
// (host/connections/web/WebFrame.h) between the WebSocket and its end. It reads from either side
// only as fast as the other takes, so a browser that stops reading stalls its node's output, whose
// drain limit then hangs up. A closed tab closes the node's socket: a hang-up.
//
// It takes the node sockets' file descriptors with it, so none of them is ever held by a node
// process of another caller.
class WebGateway {
public:
  struct Settings {
    int listener = -1;     // listening TCP socket, bound by the server
    int serverSocket = -1; // a SOCK_SEQPACKET socket to the server: one caller per message
    std::string title;     // the page's title (UTF-8), the BBS's name
    std::function<void(bool error, const std::string &text)> log;
  };

  // Serves until stop becomes non-zero or the server's socket closes; the exit code.
  static int run(const Settings &settings, const volatile std::sig_atomic_t &stop);

  // The page as served, with the title put in (HTML-escaped).
  static std::string page(const std::string &title);

  // Sends a caller's node socket to the server with his address (sockaddr bytes); false when
  // the server has gone.
  static bool handOver(int serverSocket, int nodeSocket, const void *address, unsigned length);
  // Takes one caller from the gateway: the node socket and the address; -1 when none came or
  // the gateway has gone (then gone is set).
  static int takeOver(int gatewaySocket, std::string &address, bool &gone);
};
