#pragma once

#include <cstdint>

// The checksum of a user name in the host's user index: the CRC-32 of the
// name in upper case (ASCII letters only) without the final inversion, that
// is the bitwise complement of the usual CRC-32; 0 for an empty name.
std::uint32_t nameCrc(const char *name);
