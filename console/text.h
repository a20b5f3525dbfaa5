// Texts and their helpers: byte strings of 0 to 32,767 bytes, any byte values.
#pragma once

#include <cstddef>
#include <string>

namespace console {

using Text = std::string;

inline constexpr std::size_t max_text_length = 32767;

// Counts and starts are signed; a negative count or a start below 1 fails with 5.
Text left(const Text& t, int n);
Text right(const Text& t, int n);
Text mid(const Text& t, int start, int n);
Text trim_right(const Text& t);
Text upper(const Text& t);
Text concat(const Text& a, const Text& b);

enum class Order { less, equal, greater };
Order compare(const Text& a, const Text& b);
inline bool equals(const Text& a, const Text& b) { return compare(a, b) == Order::equal; }

void assign(Text& target, const Text& t);

}  // namespace console
