#pragma once
// The messages of a web call. On the WebSocket every binary message is one of them: a kind byte,
// then its payload. Between the web gateway and the node process the same messages travel on a
// stream socket, each with its payload's length (4 bytes, little-endian) after the kind byte.
//
// From the page to the node:
//   'k' the caller's keys, UTF-8 as the terminal widget gives them
//   'F' an upload begins: "SIZE NAME" (decimal size in bytes, the file's plain name)
//   'u' a piece of the upload's bytes
//   'e' the upload is complete
//   'c' the caller gave up the upload (he closed the file picker without a file)
//   'a' the page has the whole download
// From the node to the page:
//   'o' output for the screen (UTF-8 text with ANSI escapes)
//   'D' a download begins: "SIZE NAME"
//   'd' a piece of the download's bytes
//   'E' the download is complete: the page offers it to the caller as a browser download
//   'U' the node waits for an upload: "LIMIT" (the largest file it takes, in bytes); the page
//       shows its file picker
//   'A' the node stops taking the upload; the payload says why
#include <cstddef>
#include <cstdint>
#include <string>

namespace WebFrame {

constexpr char keys = 'k';
constexpr char uploadBegin = 'F';
constexpr char uploadPiece = 'u';
constexpr char uploadEnd = 'e';
constexpr char uploadCancel = 'c';
constexpr char downloadTaken = 'a';
constexpr char output = 'o';
constexpr char downloadBegin = 'D';
constexpr char downloadPiece = 'd';
constexpr char downloadEnd = 'E';
constexpr char uploadWanted = 'U';
constexpr char uploadStop = 'A';

// The largest payload of one message either way; the page cuts files into pieces of
// pieceSize, and a peer that sends a larger message is cut off.
constexpr std::size_t largestPayload = 256 * 1024;
constexpr std::size_t pieceSize = 64 * 1024;
constexpr std::size_t headerSize = 5;

struct Message {
  char kind = 0;
  std::string payload;
};

// A message as it goes on the stream socket.
std::string encode(char kind, const std::string &payload);
std::string encode(char kind, const char *bytes, std::size_t size);

// Takes the stream's bytes as they come and hands out whole messages.
class StreamReader {
public:
  void add(const char *bytes, std::size_t size) { buffer_.append(bytes, size); }
  // The next whole message; false when none is complete yet. A message whose length is over
  // largestPayload makes the stream broken.
  bool next(Message &message);
  bool isBroken() const { return broken_; }
  std::size_t held() const { return buffer_.size(); }

private:
  std::string buffer_;
  bool broken_ = false;
};

// "SIZE NAME" of a download or an upload; false when the text is not one.
std::string fileHeader(std::uint64_t size, const std::string &name);
bool parseFileHeader(const std::string &text, std::uint64_t &size, std::string &name);

} // namespace WebFrame
