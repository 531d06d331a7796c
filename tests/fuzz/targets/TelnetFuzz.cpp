// The telnet input stream of a door over any wire bytes: decoding must not depend on how the
// bytes are split between reads (the state carries over), and bytes sent through the encoder
// must come back as they were (no carriage return among them, since CR LF and CR NUL fold).
#include "host/connections/door/TelnetCodec.h"
#include "tests/fuzz/support/FuzzInput.h"
#include "tests/fuzz/support/FuzzTarget.h"

#include <string>
#include <vector>

namespace {

void fuzzTelnet(const uint8_t *data, size_t size) {
  FuzzInput input(data, size);
  std::vector<size_t> cuts;
  int pieces = input.byte() % 8;
  for (int i = 0; i < pieces; ++i)
    cuts.push_back(input.byte());
  std::string wire = input.rest();
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(wire.data());

  TelnetCodec whole;
  std::string once;
  whole.decode(bytes, wire.size(), once);
  FUZZ_CHECK(once.size() <= wire.size(), "decoding made more bytes than came in");

  TelnetCodec split;
  std::string inPieces;
  size_t at = 0;
  for (size_t cut : cuts) {
    size_t length = std::min(cut, wire.size() - at);
    split.decode(bytes + at, length, inPieces);
    at += length;
  }
  split.decode(bytes + at, wire.size() - at, inPieces);
  FUZZ_CHECK(inPieces == once, "the decoded bytes depend on how the reads were split");

  std::string plain;
  for (char c : wire)
    if (c != '\r')
      plain += c;
  std::string encoded = TelnetCodec::encode(plain);
  TelnetCodec back;
  std::string decoded;
  back.decode(reinterpret_cast<const uint8_t *>(encoded.data()), encoded.size(), decoded);
  FUZZ_CHECK(decoded == plain, "encoded bytes do not decode to themselves");
}

FuzzRegistration registration("telnet_input", fuzzTelnet);

} // namespace
