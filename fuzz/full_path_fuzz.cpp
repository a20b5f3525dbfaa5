// full_path over arbitrary names: it either fails with a file error or gives an upper-case path
// of at most 129 characters on a drive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/channels.h"
#include "console/failure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 400) return 0;
  console::Text name(reinterpret_cast<const char*>(data), size);
  try {
    console::FullPath full = console::full_path(name);
    const console::Text& path = full.path;
    if (path.size() > 129 || path.size() < 2 || path[1] != ':') std::abort();
    for (char c : path)
      if (c >= 'a' && c <= 'z') std::abort();
  } catch (const console::Failure& failure) {
    if (failure.error != 64 && failure.error != 68) std::abort();
  }
  return 0;
}
