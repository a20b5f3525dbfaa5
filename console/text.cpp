/*
 * Cuts, joins, compares and copies byte strings. Results are new texts, except that assign writes
 * into its target. Arguments out of range go to fail before any text is built.
 */
#include "console/text.h"

#include "console/failure.h"
#include "platform/ascii.h"

namespace console {

namespace {
constexpr int illegal_function_call = 5;

// Callers must reject a negative n first: the cast would turn it into a huge count and give the
// whole size.
std::size_t clamp_count(const Text& t, int n) {
  return static_cast<std::size_t>(n) < t.size() ? static_cast<std::size_t>(n) : t.size();
}
}  // namespace

Text left(const Text& t, int n) {
  if (n < 0) fail(illegal_function_call);
  return t.substr(0, clamp_count(t, n));
}

Text right(const Text& t, int n) {
  if (n < 0) fail(illegal_function_call);
  std::size_t count = clamp_count(t, n);
  return t.substr(t.size() - count);
}

Text mid(const Text& t, int start, int n) {
  if (n < 0 || start < 1) fail(illegal_function_call);
  std::size_t from = static_cast<std::size_t>(start) - 1;
  // A start past the end must return here, since substr throws when its index exceeds the size.
  if (n == 0 || from >= t.size()) return {};
  return t.substr(from, static_cast<std::size_t>(n));
}

Text trim_right(const Text& t) {
  std::size_t end = t.size();
  while (end > 0 && t[end - 1] == ' ') --end;
  return t.substr(0, end);
}

Text upper(const Text& t) {
  Text result = t;
  for (char& c : result) c = platform::upper_ascii(c);
  return result;
}

Text concat(const Text& a, const Text& b) {
  if (a.size() + b.size() > max_text_length) fail(illegal_function_call);
  return a + b;
}

Order compare(const Text& a, const Text& b) {
  std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    // Plain char may be signed; without the cast, byte 0x80 could sort below 0x7F.
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? Order::less : Order::greater;
  }
  if (a.size() == b.size()) return Order::equal;
  return a.size() < b.size() ? Order::less : Order::greater;
}

void assign(Text& target, const Text& t) { target = t; }

}  // namespace console
