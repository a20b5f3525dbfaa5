#include "quilldock/sha256.h"

// Nettle's SHA-256: a small shared library that loads in a fraction of libcrypto's time, with the
// processor's SHA instructions where there are some (Debian builds it with its run-time choice).
#include <nettle/sha2.h>

#include <memory>

#include "quilldock/host_files.h"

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

std::string Sha256::hex_digest() const { return hex_digest_with(""); }

std::string Sha256::hex_digest_with(std::string_view more) const {
  sha256_ctx copy = state_->context;
  if (!more.empty()) sha256_update(&copy, more.size(), reinterpret_cast<const std::uint8_t*>(more.data()));
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&copy, SHA256_DIGEST_SIZE, digest);
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : digest) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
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

std::optional<FileDigest> digest_of_file(const std::filesystem::path& path) {
  // An ordinary file only, opened without waiting: an upload that is a FIFO is never hung on.
  Sha256 hash;
  platform::Result<std::uint64_t> read =
      host_files().read_chunks(path, UINT64_MAX, [&](std::string_view chunk) {
        hash.add(chunk);
        return true;
      });
  if (!read.ok()) return std::nullopt;
  return FileDigest{read.value, hash.hex_digest()};
}

}  // namespace quilldock
