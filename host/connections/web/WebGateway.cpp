/*
 * Serves one page over HTTP and carries each caller's WebSocket messages to and from a node
 * process, all in one libwebsockets loop. run adopts the listening socket, serveListener accepts
 * from it, and serveHttp sends the page. For a WebSocket, connect makes a socket pair and passes
 * one end on with handOver, which takeOver receives at the other side. serveWebSocket and
 * serveNode then share a Link: each queues what it reads there and asks for the other's writable
 * callback. The callbacks reach their settings through one global State, so only one run can be
 * active at a time.
 */
#include "host/connections/web/WebGateway.h"

#include <fcntl.h>
#include <libwebsockets.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include "host/connections/web/WebFrame.h"
#include "host/connections/web/WebPage.h"

namespace {

// Above this much held for one side, the other side is not read until it has drained to the
// low mark.
constexpr std::size_t highMark = 1024 * 1024;
// The gap between the marks keeps a side from being paused and resumed again with every message.
constexpr std::size_t lowMark = 256 * 1024;
constexpr std::size_t httpPiece = 16 * 1024;
const char *const webSocketProtocol = "tvx";
// Adopted descriptors find their callback by this name, so it must match an entry of the table in
// run.
const char *const nodeProtocol = "tvx-node";
const char *const listenerProtocol = "tvx-listener";

// One caller: his WebSocket and the gateway's end of his node's socket.
struct Link {
  lws *socket = nullptr; // null once the WebSocket has closed
  lws *node = nullptr;   // null once the node's socket has closed
  // lws owns this descriptor once it is adopted. The callbacks read, send and shut it down but do
  // not close it.
  int nodeFd = -1;
  std::string message; // a WebSocket message being put together from its fragments
  std::string toNode;  // stream bytes the node has not taken yet
  WebFrame::StreamReader fromNode;
  // No length is stored with these, because a WebSocket message keeps its own boundaries.
  std::deque<std::string> toPage; // whole messages, kind and payload
  // The sum of the sizes in toPage, kind bytes included; it has to change with every push and pop
  // or the pausing goes wrong.
  std::size_t toPageBytes = 0;
  bool socketPaused = false;
  bool nodePaused = false;
};

struct State {
  // Borrowed from run's caller, so the settings must live as long as run does.
  const WebGateway::Settings *settings = nullptr;
  std::string page;
  lws_context *context = nullptr;
  lws_vhost *vhost = nullptr;
  // Set when a caller cannot be handed to the server; it ends the loop in run.
  bool serverGone = false;
};
State state;

void log(bool error, const std::string &text) {
  if (state.settings != nullptr && state.settings->log)
    state.settings->log(error, text);
}

// Each side clears its own pointer before calling this, so the Link is deleted by whichever side
// closes last. It must not be touched afterwards.
void forget(Link *link) {
  if (link->socket == nullptr && link->node == nullptr)
    delete link;
}

std::string header(lws *wsi, lws_token_indexes token) {
  int length = lws_hdr_total_length(wsi, token);
  if (length <= 0)
    return std::string();
  // The extra byte is for the terminating zero that lws_hdr_copy writes; the resize below takes it
  // off again.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  if (lws_hdr_copy(wsi, text.data(), length + 1, token) < 0)
    return std::string();
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// A page of another site may not call through a visitor's browser: the WebSocket's origin, when
// the browser gives one, must be this server as the page was loaded from.
bool sameOrigin(lws *wsi) {
  std::string origin = header(wsi, WSI_TOKEN_ORIGIN);
  if (origin.empty())
    return true;
  std::string host = header(wsi, WSI_TOKEN_HOST);
  // An origin carries a scheme and the Host header does not, so both schemes are tried. The rest
  // must match exactly, port included, and an origin without a Host header is refused.
  return !host.empty() && (origin == "http://" + host || origin == "https://" + host);
}

int serveHttp(lws *wsi, lws_callback_reasons reason, void *user, void *in, std::size_t length) {
  // The per-session data is one number, the bytes of the page already sent. The first callback
  // writes the headers, and each writable callback after it sends one piece.
  auto *sent = static_cast<std::size_t *>(user);
  if (sent == nullptr && (reason == LWS_CALLBACK_HTTP || reason == LWS_CALLBACK_HTTP_WRITEABLE))
    return 1;
  switch (reason) {
  case LWS_CALLBACK_HTTP: {
    std::string uri = in != nullptr ? static_cast<const char *>(in) : "";
    if (uri != "/" && uri != "/index.html") {
      lws_return_http_status(wsi, HTTP_STATUS_NOT_FOUND, nullptr);
      return lws_http_transaction_completed(wsi) ? -1 : 0;
    }
    unsigned char buffer[LWS_PRE + 2048];
    // lws puts its own framing in front of the data it is given, so LWS_PRE bytes must stay free
    // before the start.
    unsigned char *start = buffer + LWS_PRE, *p = start, *end = buffer + sizeof buffer - 1;
    // Everything not listed is blocked: scripts and styles must be inline, fonts and images must
    // be data URLs, and connections may go only to this server. A page that loads anything from
    // elsewhere would need this policy changed.
    const char *policy = "default-src 'none'; script-src 'unsafe-inline'; style-src "
                         "'unsafe-inline'; font-src data:; connect-src 'self'; img-src data:; "
                         "frame-ancestors 'none'";
    auto add = [&](const char *name, const char *value) {
      return lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char *>(name),
                                         reinterpret_cast<const unsigned char *>(value),
                                         static_cast<int>(std::strlen(value)), &p, end) == 0;
    };
    if (lws_add_http_common_headers(wsi, HTTP_STATUS_OK, "text/html; charset=utf-8",
                                    state.page.size(), &p, end) != 0 ||
        !add("content-security-policy:", policy) || !add("cache-control:", "no-store") ||
        !add("x-content-type-options:", "nosniff") ||
        lws_finalize_write_http_header(wsi, start, &p, end) != 0)
      return 1;
    *sent = 0;
    lws_callback_on_writable(wsi);
    return 0;
  }
  case LWS_CALLBACK_HTTP_WRITEABLE: {
    std::size_t left = state.page.size() - *sent;
    std::size_t size = left < httpPiece ? left : httpPiece;
    std::vector<unsigned char> buffer(LWS_PRE + size);
    std::memcpy(buffer.data() + LWS_PRE, state.page.data() + *sent, size);
    // A page of 40000 bytes goes out as 16384, 16384 and 7232, the last one marked final. A page
    // of exactly 16384 bytes is final at once, with no empty piece after it.
    bool last = size == left;
    if (lws_write(wsi, buffer.data() + LWS_PRE, size,
                  last ? LWS_WRITE_HTTP_FINAL : LWS_WRITE_HTTP) != static_cast<int>(size))
      return 1;
    *sent += size;
    // A nonzero result means the connection cannot be kept for another request and has to be
    // closed.
    if (last)
      return lws_http_transaction_completed(wsi) ? -1 : 0;
    lws_callback_on_writable(wsi);
    return 0;
  }
  default:
    return lws_callback_http_dummy(wsi, reason, user, in, length);
  }
}

// A new caller: a socket pair, one end to the server, the other adopted here.
bool connect(lws *wsi, Link *&link) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    log(true, std::string("cannot make a socket pair for a web caller: ") + std::strerror(errno));
    return false;
  }
  sockaddr_storage peer{};
  socklen_t peerLength = sizeof peer;
  getpeername(lws_get_socket_fd(wsi), reinterpret_cast<sockaddr *>(&peer), &peerLength);
  bool handed = WebGateway::handOver(state.settings->serverSocket, ends[1], &peer, peerLength);
  // The kernel has given the receiver its own copy. If this one stayed open, the gateway would
  // never read an end of file when the node closes its end.
  close(ends[1]);
  if (!handed) {
    close(ends[0]);
    state.serverGone = true;
    return false;
  }
  // One thread serves all callers, so a blocking read or send for one of them would hold up the
  // rest. The node's end keeps its own mode.
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  link = new Link;
  link->socket = wsi;
  link->nodeFd = ends[0];
  lws_adopt_desc_t adopt{};
  adopt.vh = state.vhost;
  adopt.type = LWS_ADOPT_RAW_FILE_DESC;
  adopt.fd.filefd = ends[0];
  adopt.vh_prot_name = nodeProtocol;
  // serveNode has no per-session data and finds its Link through this pointer.
  adopt.opaque = link;
  link->node = lws_adopt_descriptor_vhost_via_info(&adopt);
  if (link->node == nullptr) {
    // lws has closed the descriptor; the node sees the caller gone.
    link->socket = nullptr;
    delete link;
    // link refers to the WebSocket's own slot; clearing it keeps the later CLOSED callback from
    // using the deleted Link.
    link = nullptr;
    return false;
  }
  return true;
}

// Called after either queue has shrunk. A side is resumed only if it was paused and still exists.
void resumeIfDrained(Link *link) {
  if (link->nodePaused && link->toPageBytes < lowMark && link->node != nullptr) {
    link->nodePaused = false;
    lws_rx_flow_control(link->node, 1);
  }
  if (link->socketPaused && link->toNode.size() < lowMark && link->socket != nullptr) {
    link->socketPaused = false;
    lws_rx_flow_control(link->socket, 1);
  }
}

int serveWebSocket(lws *wsi, lws_callback_reasons reason, void *user, void *in,
                   std::size_t length) {
  // Callbacks that belong to no connection (the protocol's start, for one) have no user data.
  Link *none = nullptr;
  // A reference into the per-session slot, so that what connect stores here is found again by the
  // next callback.
  Link *&link = user != nullptr ? *static_cast<Link **>(user) : none;
  switch (reason) {
  case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
    return sameOrigin(wsi) ? 0 : 1;
  case LWS_CALLBACK_ESTABLISHED:
    link = nullptr;
    return connect(wsi, link) ? 0 : -1;
  case LWS_CALLBACK_RECEIVE: {
    if (link == nullptr || link->node == nullptr)
      return -1;
    link->message.append(static_cast<const char *>(in), length);
    // The limit counts payload only and the kind byte adds one, which allows 262145 bytes.
    // Checking before the message is complete keeps endless fragments from filling the memory.
    if (link->message.size() > WebFrame::largestPayload + 1)
      return -1; // no message of the page is that large
    // A message may be split into fragments, and a fragment into several callbacks; both tests
    // must pass before it is whole.
    if (!lws_is_final_fragment(wsi) || lws_remaining_packet_payload(wsi) > 0)
      return 0;
    // An empty message has no kind byte and is dropped. "kab" becomes 'k', the length 2 in four
    // bytes, then "ab".
    if (!link->message.empty())
      link->toNode +=
          WebFrame::encode(link->message[0], link->message.data() + 1, link->message.size() - 1);
    link->message.clear();
    lws_callback_on_writable(link->node);
    if (link->toNode.size() > highMark && !link->socketPaused) {
      link->socketPaused = true;
      lws_rx_flow_control(wsi, 0);
    }
    return 0;
  }
  case LWS_CALLBACK_SERVER_WRITEABLE: {
    if (link == nullptr)
      return -1;
    // lws expects at most one write per writable callback, so one message goes out and another
    // callback is requested for the rest.
    if (!link->toPage.empty()) {
      std::string message = std::move(link->toPage.front());
      link->toPage.pop_front();
      link->toPageBytes -= message.size();
      std::vector<unsigned char> buffer(LWS_PRE + message.size());
      std::memcpy(buffer.data() + LWS_PRE, message.data(), message.size());
      if (lws_write(wsi, buffer.data() + LWS_PRE, message.size(), LWS_WRITE_BINARY) <
          static_cast<int>(message.size()))
        return -1;
      resumeIfDrained(link);
    }
    if (!link->toPage.empty()) {
      lws_callback_on_writable(wsi);
    } else if (link->node == nullptr) {
      // The node has ended the call and the page has everything.
      lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
      return -1;
    }
    return 0;
  }
  case LWS_CALLBACK_CLOSED:
    if (link != nullptr) {
      // The descriptor is shut down rather than closed because lws still owns it. Unless the
      // node's side has already gone, the Link lives on until its close callback.
      link->socket = nullptr;
      // The node's end reads an end of file: the caller has hung up.
      if (link->node != nullptr)
        shutdown(link->nodeFd, SHUT_RDWR);
      forget(link);
      link = nullptr;
    }
    return 0;
  default:
    return 0;
  }
}

int serveNode(lws *wsi, lws_callback_reasons reason, void *, void *, std::size_t) {
  auto *link = static_cast<Link *>(lws_get_opaque_user_data(wsi));
  switch (reason) {
  case LWS_CALLBACK_RAW_RX_FILE: {
    if (link == nullptr)
      return -1;
    char buffer[64 * 1024];
    ssize_t n = ::read(link->nodeFd, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
      return 0;
    if (n <= 0)
      return -1; // the node has ended the call
    if (link->socket == nullptr)
      return 0; // the caller has gone; the node is about to see it
    // One read may hold several messages or only part of one; the unfinished rest waits in
    // fromNode.
    link->fromNode.add(buffer, static_cast<std::size_t>(n));
    WebFrame::Message message;
    while (link->fromNode.next(message)) {
      link->toPageBytes += 1 + message.payload.size();
      link->toPage.push_back(message.kind + message.payload);
    }
    // Whole messages that came before the bad one are already queued, and the page still gets them
    // before its connection is closed.
    if (link->fromNode.isBroken())
      return -1;
    lws_callback_on_writable(link->socket);
    if (link->toPageBytes > highMark && !link->nodePaused) {
      link->nodePaused = true;
      lws_rx_flow_control(wsi, 0);
    }
    return 0;
  }
  case LWS_CALLBACK_RAW_WRITEABLE_FILE: {
    if (link == nullptr)
      return -1;
    // send may take only part of the queue. What it took is erased, and when the socket is full
    // the rest waits for the next writable callback.
    while (!link->toNode.empty()) {
      ssize_t n = ::send(link->nodeFd, link->toNode.data(), link->toNode.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        lws_callback_on_writable(wsi);
        break;
      }
      if (n <= 0)
        return -1;
      link->toNode.erase(0, static_cast<std::size_t>(n));
    }
    resumeIfDrained(link);
    return 0;
  }
  case LWS_CALLBACK_RAW_CLOSE_FILE:
    if (link != nullptr) {
      link->node = nullptr;
      // A further callback for this descriptor then finds no Link, which may be deleted a few
      // lines below.
      lws_set_opaque_user_data(wsi, nullptr);
      if (link->socket != nullptr)
        lws_callback_on_writable(link->socket); // what is left, then the close
      forget(link);
    }
    return 0;
  default:
    return 0;
  }
}

int serveListener(lws *, lws_callback_reasons reason, void *, void *, std::size_t) {
  if (reason != LWS_CALLBACK_RAW_RX_FILE)
    return 0;
  int socket = accept4(state.settings->listener, nullptr, nullptr, SOCK_CLOEXEC);
  // Returning 0 keeps the listener in the loop; a negative value would close it and no new caller
  // could get in.
  if (socket < 0)
    return 0;
  if (lws_adopt_socket_vhost(state.vhost, socket) == nullptr)
    log(true, "cannot take a web connection");
  return 0;
}

// The trailing line ends are cut because the text is passed on as one log entry. Only LLL_ERR
// counts as an error; warnings are passed on as ordinary lines.
void lwsLog(int level, const char *line) {
  std::string text = line != nullptr ? line : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  log(level == LLL_ERR, "web: " + text);
}

// Single quotes pass unchanged, so the result fits element text or an attribute in double quotes,
// but not one in single quotes.
void htmlEscape(const std::string &text, std::string &out) {
  for (char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out += c;
    }
  }
}

} // namespace

std::string WebGateway::page(const std::string &title) {
  std::string html(WebPage::html());
  std::size_t mark = html.find(WebPage::titleMark);
  // Only the first mark is replaced; without a mark the page is returned as it is.
  if (mark != std::string::npos) {
    std::string escaped;
    htmlEscape(title, escaped);
    html.replace(mark, WebPage::titleMark.size(), escaped);
  }
  return html;
}

// Sends the caller's address as ordinary data with the node's socket attached as SCM_RIGHTS. A
// stream socket needs at least one byte of data to carry a descriptor, so length must not be 0.
bool WebGateway::handOver(int serverSocket, int nodeSocket, const void *address, unsigned length) {
  iovec part{const_cast<void *>(address), length};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr *rights = CMSG_FIRSTHDR(&message);
  rights->cmsg_level = SOL_SOCKET;
  rights->cmsg_type = SCM_RIGHTS;
  // CMSG_LEN is the length without the trailing padding, while the buffer above is sized with
  // CMSG_SPACE, which includes it.
  rights->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(rights), &nodeSocket, sizeof(int));
  for (;;) {
    ssize_t n = sendmsg(serverSocket, &message, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    return n == static_cast<ssize_t>(length);
  }
}

// Returns a descriptor that the caller must close, or -1. With -1, gone tells a closed or failed
// gateway from a moment when nothing was waiting.
int WebGateway::takeOver(int gatewaySocket, std::string &address, bool &gone) {
  sockaddr_storage peer{};
  iovec part{&peer, sizeof peer};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t n = recvmsg(gatewaySocket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
  gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
  if (n <= 0)
    return -1;
  int socket = -1;
  for (cmsghdr *part = CMSG_FIRSTHDR(&message); part != nullptr; part = CMSG_NXTHDR(&message, part))
    if (part->cmsg_level == SOL_SOCKET && part->cmsg_type == SCM_RIGHTS)
      std::memcpy(&socket, CMSG_DATA(part), sizeof(int));
  // These are the raw bytes of a socket address, not readable text.
  address.assign(reinterpret_cast<const char *>(&peer), static_cast<std::size_t>(n));
  return socket;
}

int WebGateway::run(const Settings &settings, const volatile std::sig_atomic_t &stop) {
  state.settings = &settings;
  state.page = page(settings.title);
  lws_set_log_level(LLL_ERR | LLL_WARN, lwsLog);

  // The table is static because lws keeps pointers to it. The sizes must match what each callback
  // casts its user data to, and plain HTTP requests go to the first entry.
  static const lws_protocols protocols[] = {
      {"http", serveHttp, sizeof(std::size_t), 0, 0, nullptr, 0},
      {webSocketProtocol, serveWebSocket, sizeof(Link *), 64 * 1024, 0, nullptr, 0},
      {nodeProtocol, serveNode, 0, 0, 0, nullptr, 0},
      {listenerProtocol, serveListener, 0, 0, 0, nullptr, 0},
      {nullptr, nullptr, 0, 0, 0, nullptr, 0}};
  lws_context_creation_info info{};
  // lws opens no port of its own; connections come only through the listener adopted below.
  info.port = CONTEXT_PORT_NO_LISTEN_SERVER;
  info.protocols = protocols;
  info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
  info.gid = -1;
  info.uid = -1;
  info.timeout_secs = 30;
  state.context = lws_create_context(&info);
  if (state.context == nullptr) {
    log(true, "cannot start the web server");
    return 1;
  }
  state.vhost = lws_create_vhost(state.context, &info);
  lws_sock_file_fd_type listener{};
  listener.filefd = settings.listener;
  // A connection may vanish between the event and accept4, which would then block the whole loop
  // on a blocking socket.
  fcntl(settings.listener, F_SETFL, fcntl(settings.listener, F_GETFL) | O_NONBLOCK);
  if (state.vhost == nullptr ||
      lws_adopt_descriptor_vhost(state.vhost, LWS_ADOPT_RAW_FILE_DESC, listener, listenerProtocol,
                                 nullptr) == nullptr) {
    log(true, "cannot start the web server");
    lws_context_destroy(state.context);
    return 1;
  }
  // Both flags are looked at between rounds of events, so a round that has begun is finished
  // first.
  while (stop == 0 && !state.serverGone)
    if (lws_service(state.context, 0) < 0)
      break;
  lws_context_destroy(state.context);
  return 0;
}
