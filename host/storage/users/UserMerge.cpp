#include "host/storage/users/UserMerge.h"

#include "common/HostUserRecord.h"
#include "common/LittleEndian.h"

namespace {

// Fields whose changes are differences to add up, not values to copy: the
// kbytes downloaded today (32-bit) and the time bank's eight 16-bit counters
// (time and kbyte balance, withdrawn today, deposited today, borrowed).
constexpr RecordField::Int32 kbytesToday = UserLayout::kbytesToday;
constexpr RecordField::UInt16Array accountCounters = UserLayout::accountCounters;

bool isCounterByte(int offset) {
  for (RecordField::Span span : {kbytesToday.span(), accountCounters.span()})
    if (offset >= span.offset && offset < span.end())
      return true;
  return false;
}

} // namespace

BbsUser UserMerge::apply(const BbsUser &current, const BbsUser &asRead, const BbsUser &changed) {
  BbsUser result = current;
  std::uint8_t *out = result.data();
  const std::uint8_t *before = asRead.data();
  const std::uint8_t *after = changed.data();
  for (int i = 0; i < BbsUser::recordSize; ++i)
    if (!isCounterByte(i) && before[i] != after[i])
      out[i] = after[i];
  auto bits32 = [](std::int32_t value) { return static_cast<std::uint32_t>(value); };
  std::uint32_t difference = bits32(kbytesToday.get(after)) - bits32(kbytesToday.get(before));
  kbytesToday.set(out, static_cast<std::int32_t>(bits32(kbytesToday.get(out)) + difference));
  for (int i = 0; i < accountCounters.count; ++i) {
    auto counterDifference =
        static_cast<std::uint16_t>(accountCounters.get(after, i) - accountCounters.get(before, i));
    accountCounters.set(
        out, i, static_cast<std::uint16_t>(accountCounters.get(out, i) + counterDifference));
  }
  return result;
}
