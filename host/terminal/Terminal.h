#pragma once
// The caller's connection as the host sees it: bytes out, bytes in. The console, a network
// connection and the scripted keys of `tvxhost run` are terminals; tests use ScriptedTerminal.
#include <string>

class Terminal {
public:
  static constexpr int noKey = -1;  // nothing arrived within the time
  static constexpr int hungUp = -2; // the connection is gone (or the script has ended)

  virtual ~Terminal() = default;

  // Sends bytes as they are; false when the connection is gone.
  virtual bool write(const std::string &bytes) = 0;
  // A byte from the caller within timeoutMs milliseconds (0: only one already waiting; negative:
  // wait as long as it takes); noKey or hungUp otherwise.
  virtual int readByte(int timeoutMs) = 0;
  // True when the terminal knows, without taking a key, that the connection is gone (the end of
  // input with nothing left to read, a hang-up signal): the host looks while a plug-in only
  // sends. False when it cannot tell; a read or a write then finds out.
  virtual bool hasHungUp() { return false; }

  // The file descriptors of the connection, for programs that talk to the caller themselves
  // (file transfers); -1 when the terminal has none.
  virtual int inputDescriptor() const { return -1; }
  virtual int outputDescriptor() const { return -1; }

  // For a terminal without descriptors that can still carry a transfer program's bytes (a telnet
  // connection, whose escapes and negotiations the program must not see): the program gets one
  // end of a socket pair and the host calls relay() with the other end over and over while it
  // runs. Each call copies what the caller sent, decoded, to the program's end and what the
  // program wrote to the caller, encoded, waiting at most waitMs for something to move. It returns
  // the number of bytes moved, or -1 when the connection is gone. relay(-1, 0) ends the transfer:
  // what the program did not take is dropped.
  virtual bool canRelay() const { return false; }
  virtual int relay(int /*programEnd*/, int /*waitMs*/) { return -1; }

  // For a terminal whose far end sends and takes whole files itself (a web page): a transfer
  // hands the file over, or takes the caller's files into a folder, instead of running a
  // protocol program. Both give false with the reason in why when the file did not go through.
  virtual bool handsFiles() const { return false; }
  virtual bool sendFile(const std::string & /*path*/, std::string &why) {
    why = "this line takes no whole files";
    return false;
  }
  virtual bool receiveFiles(const std::string & /*folder*/, std::string &why) {
    why = "this line gives no whole files";
    return false;
  }
};
