#include "quilldock/sha256.h"

#include <fcntl.h>
// Nettle's SHA-256: a small shared library that loads in a fraction of libcrypto's time, with the
// processor's SHA instructions where there are some (Debian builds it with its run-time choice).
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/host_io.h"
#include "platform/unique_fd.h"

namespace quilldock {

struct Sha256::State {
  sha256_ctx context;
};

Sha256::Sha256() : state_(std::make_unique<State>()) { sha256_init(&state_->context); }

Sha256::~Sha256() = default;

void Sha256::add(std::string_view bytes) {
  if (!bytes.empty())
    sha256_update(&state_->context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

namespace {

std::string hex_of(const std::uint8_t (&digest)[SHA256_DIGEST_SIZE]) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : digest) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

}  // namespace

std::string Sha256::hex_digest() {
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&state_->context, SHA256_DIGEST_SIZE, digest);
  return hex_of(digest);
}

std::string Sha256::hex_digest_with(std::string_view more) const {
  sha256_ctx copy = state_->context;
  if (!more.empty()) sha256_update(&copy, more.size(), reinterpret_cast<const std::uint8_t*>(more.data()));
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&copy, SHA256_DIGEST_SIZE, digest);
  return hex_of(digest);
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 hash;
  hash.add(bytes);
  return hash.hex_digest();
}

bool is_sha256(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::optional<FileDigest> digest_of_file(const std::filesystem::path& path, std::uint64_t limit) {
  // An ordinary file only, opened without waiting: an upload that is a FIFO is never hung on.
  struct stat info {};
  platform::UniqueFd fd(platform::open_file_to_read(path, 0, &info));
  if (!fd) return std::nullopt;
  Sha256 hash;
  // Large files are read a MiB at a time, the host told to read ahead; a small one (most uploads)
  // needs no more than its size, and one in between (the work and cost files of a long review)
  // 64 KiB at a time, so that hashing them at the end of a review of any number of files takes no
  // more memory than one of a few. The buffer is never cleared first, which costs more than the
  // hash itself.
  constexpr std::uint64_t largest_buffer = 1 << 20;
  constexpr std::uint64_t middle_buffer = 64 << 10;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  const std::size_t buffer_size = static_cast<std::size_t>(
      size >= largest_buffer ? largest_buffer : std::clamp<std::uint64_t>(size + 1, 4096, middle_buffer));
  if (size >= largest_buffer) ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  auto buffer = std::make_unique_for_overwrite<char[]>(buffer_size);
  std::uint64_t total = 0;
  while (total < limit) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_size, limit - total));
    ssize_t got = ::read(fd.get(), buffer.get(), want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    hash.add(std::string_view(buffer.get(), static_cast<std::size_t>(got)));
    total += static_cast<std::uint64_t>(got);
  }
  return FileDigest{total, hash.hex_digest()};
}

}  // namespace quilldock
