// SHA-256 of bytes and of files, for the journal's record of what a copy holds. The hashing is
// Nettle's, which uses the processor's SHA instructions where it has them: a big upload is
// hashed in less time than it takes to copy it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quilldock {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void add(std::string_view bytes);
  // The digest as 64 lower-case hex digits.
  std::string hex_digest() const;
  // The digest of the bytes added so far followed by `more`, this hash left as it is: a file
  // whose first part stays is hashed without reading that part again.
  std::string hex_digest_with(std::string_view more) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::string sha256_hex(std::string_view bytes);

// True for 64 lower-case hex digits, as sha256_hex writes them.
bool is_sha256(std::string_view text);

struct FileDigest {
  std::uint64_t size = 0;
  std::string sha256;  // 64 hex digits
};

// The size and SHA-256 of an ordinary file, or nothing when it cannot be read to its end.
std::optional<FileDigest> digest_of_file(const std::filesystem::path& path);

}  // namespace quilldock
