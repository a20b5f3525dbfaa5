#include "quilldock/sha256.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "testing/scratch_folder.h"

namespace quilldock {
namespace {

struct Vector {
  std::string message;
  const char* digest;
};

// The examples of the Secure Hash Standard (FIPS 180-4) and its one-block edge cases.
TEST(Sha256, StandardTestVectors) {
  const Vector vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopq"
       "rst"
       "nopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // The length printed on failure tells which message failed: 56 bytes leave no room for padding
  // in their block, and 1000000 fill exactly 15625 blocks of 64.
  for (const Vector& v : vectors) EXPECT_EQ(sha256_hex(v.message), v.digest) << v.message.size();
}

TEST(Sha256, PiecesHashAsTheWhole) {
  std::string message(300, 'x');
  // Cuts around 64 leave the first block just short, full or just passed; 0 makes the first piece
  // empty.
  for (std::size_t cut : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 299u}) {
    Sha256 hash;
    hash.add(std::string_view(message).substr(0, cut));
    hash.add(std::string_view(message).substr(cut));
    EXPECT_EQ(hash.hex_digest(), sha256_hex(message)) << cut;
  }
}

TEST(Sha256, DigestWithMoreBytesLeavesTheHashToGoOn) {
  std::string message;
  // The pattern repeats every 251 bytes, out of step with the 64-byte blocks, so swapped or
  // repeated blocks would change the digest.
  for (int i = 0; i < 300; ++i) message += static_cast<char>(i % 251);
  for (std::size_t cut : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 128u, 299u, 300u}) {
    std::string_view start = std::string_view(message).substr(0, cut);
    std::string_view rest = std::string_view(message).substr(cut);
    Sha256 hash;
    hash.add(start);
    EXPECT_EQ(hash.hex_digest_with(rest), sha256_hex(message)) << cut;
    // Still the digest of the start alone, which shows that the call before added nothing;
    // hex_digest ends the hash and so comes last.
    EXPECT_EQ(hash.hex_digest_with(""), sha256_hex(start)) << cut;
    hash.add(rest);
    EXPECT_EQ(hash.hex_digest(), sha256_hex(message)) << cut;
  }
}

TEST(Sha256, FileDigestGivesSizeAndHashOfTheWhole) {
  // A folder of its own: runs of the suite side by side never share the file.
  test_support::ScratchFolder scratch;
  std::string path = (scratch.path() / "sha256_file_test").string();
  std::string bytes(3 * 1024 * 1024 + 7, 'q');
  std::ofstream(path, std::ios::binary) << bytes;
  auto whole = digest_of_file(path);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size, bytes.size());
  EXPECT_EQ(whole->sha256, sha256_hex(bytes));
  // Around each size at which the file is read in other blocks (its own size, 64 KiB, 1 MiB).
  for (std::size_t size : {0, 1, 4095, 4096, 65535, 65536, 65537, 200'000, 1048575, 1048576, 1048577}) {
    std::string sized = bytes.substr(0, size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << sized;
    auto digest = digest_of_file(path);
    ASSERT_TRUE(digest) << size;
    EXPECT_EQ(digest->size, size);
    EXPECT_EQ(digest->sha256, sha256_hex(sized)) << size;
  }
  std::remove(path.c_str());
  EXPECT_FALSE(digest_of_file(path));
  EXPECT_FALSE(digest_of_file(scratch.path().string())) << "a folder is no file";
  // Nobody ever opens the other end: an open that waited would hang the test until its timeout.
  std::string fifo = (scratch.path() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_FALSE(digest_of_file(fifo)) << "a FIFO is no file, and is never waited on";
}

}  // namespace
}  // namespace quilldock
