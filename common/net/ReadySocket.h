#pragma once
// A read of a socket that waits at most so long: what the network callers on both sides (the
// host's terminals, the test kit's callers) do in their input loops.
#include <cstddef>

// Waits up to timeoutMs for bytes on the socket and reads what it holds into buffer: the count
// read, 0 when nothing came in time (or a signal broke the wait), -1 when the peer closed the
// connection or it failed.
int readReady(int socket, char *buffer, std::size_t size, int timeoutMs);
