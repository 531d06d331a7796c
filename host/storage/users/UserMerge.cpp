#include "host/storage/users/UserMerge.h"

#include "host/storage/users/RecordBytes.h"

namespace {

// Fields whose changes are differences to add up, not values to copy.
struct CounterField {
  int offset;
  int width; // 2 or 4 bytes
};

// kbytes downloaded today, then the time bank's counters: time and kbyte
// balance, withdrawn today, deposited today, borrowed.
constexpr CounterField counterFields[] = {
    {0x374, 4}, {0x384, 2}, {0x386, 2}, {0x388, 2}, {0x38A, 2},
    {0x38C, 2}, {0x38E, 2}, {0x390, 2}, {0x392, 2},
};

bool isCounterByte(int offset) {
  for (const CounterField &field : counterFields)
    if (offset >= field.offset && offset < field.offset + field.width)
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
  for (const CounterField &field : counterFields) {
    int o = field.offset;
    if (field.width == 2) {
      auto difference = static_cast<std::uint16_t>(RecordBytes::get16(after + o) -
                                                   RecordBytes::get16(before + o));
      RecordBytes::put16(out + o,
                         static_cast<std::uint16_t>(RecordBytes::get16(out + o) + difference));
    } else {
      std::uint32_t difference = RecordBytes::get32(after + o) - RecordBytes::get32(before + o);
      RecordBytes::put32(out + o, RecordBytes::get32(out + o) + difference);
    }
  }
  return result;
}
