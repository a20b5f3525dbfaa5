/*
 * Computes a CRC-32 bit by bit, low bit first, without a lookup table.
 */
#include "testing/crc32.h"

namespace test_support {

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // 0u - 1u is all ones, so the constant is applied only when the low bit is set.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace test_support
