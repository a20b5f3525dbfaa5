// The CRC-32 that ZIP and ARJ archives keep for each member, for tests that write archives by hand.
#pragma once

#include <cstdint>
#include <string_view>

namespace test_support {

std::uint32_t crc32(std::string_view bytes);

}  // namespace test_support
