#include "console/number_text.h"

#include <array>
#include <bit>
#include <cstdint>

namespace console {

namespace {

using u64 = std::uint64_t;
__extension__ typedef unsigned __int128 u128;  // g++ and clang both have it

// A 192-bit unsigned integer, least significant word first: wide enough for the largest
// product m * 5^s below (a 24-bit mantissa times 5^62).
using Wide = std::array<u64, 3>;

constexpr int max_power_of_five = 62;

constexpr std::array<Wide, max_power_of_five + 1> make_powers_of_five() {
  std::array<Wide, max_power_of_five + 1> powers{};
  Wide power = {1, 0, 0};
  for (int s = 0; s <= max_power_of_five; ++s) {
    powers[s] = power;
    u64 carry = 0;
    for (u64& word : power) {
      u128 product = static_cast<u128>(word) * 5 + carry;
      word = static_cast<u64>(product);
      carry = static_cast<u64>(product >> 64);
    }
  }
  return powers;
}

constexpr auto powers_of_five = make_powers_of_five();

constexpr u64 power_of_ten(int k) {
  u64 result = 1;
  while (k-- > 0) result *= 10;
  return result;
}

// floor(m * 5^s / 2^shift), for a result known to fit in 64 bits.
u64 times_power_of_five_shifted_down(u64 m, int s, int shift) {
  Wide product{};
  u64 carry = 0;
  for (int i = 0; i < 3; ++i) {
    u128 part = static_cast<u128>(powers_of_five[s][i]) * m + carry;
    product[i] = static_cast<u64>(part);
    carry = static_cast<u64>(part >> 64);
  }
  int word = shift / 64;
  int bit = shift % 64;
  if (word >= 3) return 0;
  u64 low = product[word] >> bit;
  u64 high = (bit != 0 && word + 1 < 3) ? product[word + 1] << (64 - bit) : 0;
  return low | high;
}

// The first 17 significant decimal digits of m * 2^q, truncated, as an integer of exactly 17
// digits, and the exponent E with m * 2^q = 0.d1d2... * 10^E. Every step is exact integer
// arithmetic, so the rounding decisions that follow see the true digits of the value.
struct Digits17 {
  u64 digits;
  int exponent;
};

Digits17 first_17_digits(u64 m, int q) {
  // 2^b <= value < 2^(b+1); 78913 / 2^18 is log10(2) closely enough for every float exponent.
  int b = (std::bit_width(m) - 1) + q;
  int exponent = ((b * 78913) >> 18) + 1;  // the true E or one less
  int s = 17 - exponent;                   // digits = floor(value * 10^s)
  u64 digits;
  if (s >= 0) {
    int twos = q + s;
    if (twos >= 0)
      digits = times_power_of_five_shifted_down(m, s, 0) << twos;
    else
      digits = times_power_of_five_shifted_down(m, s, -twos);
  } else {
    int t = -s;
    u64 five_t = static_cast<u64>(powers_of_five[t][0]);
    int twos = q - t;
    if (twos >= 0)
      digits = static_cast<u64>((static_cast<u128>(m) << twos) / five_t);
    else
      digits = (m >> -twos) / five_t;
  }
  if (digits >= power_of_ten(17)) {
    digits /= 10;  // floor(floor(x) / 10) = floor(x / 10): still the truncated digits
    ++exponent;
  }
  return {digits, exponent};
}

}  // namespace

Text number_text(float value) {
  auto bits = std::bit_cast<std::uint32_t>(value);
  bool negative = (bits >> 31) != 0;
  int biased = static_cast<int>((bits >> 23) & 0xFF);
  u64 m = bits & 0x7FFFFF;

  Text text(1, negative && (biased != 0 || m != 0) ? '-' : ' ');
  if (biased == 0xFF) {
    // No operation of the programs yields these; show them plainly rather than as digits.
    text += m == 0 ? "INF" : "NAN";
    if (m != 0) text[0] = ' ';
    return text;
  }
  if (biased == 0 && m == 0) {
    text += '0';
    return text;
  }
  int q;
  if (biased == 0) {
    q = -149;
  } else {
    m |= 0x800000;
    q = biased - 150;
  }

  Digits17 first = first_17_digits(m, q);
  int exponent = first.exponent;

  // 16 digits, half up at the 17th.
  u64 digits16 = first.digits / 10 + (first.digits % 10 >= 5 ? 1 : 0);
  if (digits16 == power_of_ten(16)) {
    digits16 = power_of_ten(15);
    ++exponent;
  }
  // 7 digits, half up at the 8th, with the carry.
  u64 digits = digits16 / power_of_ten(9) + ((digits16 / power_of_ten(8)) % 10 >= 5 ? 1 : 0);
  if (digits == power_of_ten(7)) {
    digits = power_of_ten(6);
    ++exponent;
  }
  int n = 7;
  while (digits % 10 == 0) {
    digits /= 10;
    --n;
  }
  int e = exponent - n;

  char d[7];
  for (int i = n - 1; i >= 0; --i) {
    d[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }

  if (e >= -7 && e <= 7 && e + n <= 7) {
    if (e >= 0) {
      text.append(d, static_cast<std::size_t>(n));
      text.append(static_cast<std::size_t>(e), '0');
    } else if (e + n > 0) {
      text.append(d, static_cast<std::size_t>(e + n));
      text += '.';
      text.append(d + (e + n), static_cast<std::size_t>(-e));
    } else {
      text += '.';
      text.append(static_cast<std::size_t>(-(e + n)), '0');
      text.append(d, static_cast<std::size_t>(n));
    }
    return text;
  }
  text += d[0];
  if (n > 1) {
    text += '.';
    text.append(d + 1, static_cast<std::size_t>(n - 1));
  }
  int x = e + n - 1;
  text += 'E';
  text += x < 0 ? '-' : '+';
  int magnitude = x < 0 ? -x : x;
  text += static_cast<char>('0' + magnitude / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

}  // namespace console
