// A tar archive read as it streams by, from the file or from gzip -dc, in one pass: 512-byte
// blocks, each member a header block and then its data rounded up to whole blocks. The header
// holds the name at 0, the size at 124 (octal, or base-256 when its first byte has the top bit),
// the checksum at 148, the type at 156 and, in a POSIX ustar header, a name prefix at 345. GNU
// long names ('L') and pax headers ('x': path, size) stand before the member they name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shell/archive_listing.h"

namespace shell {

struct TarEntry {
  ArchiveMember member;  // the name as tar lists it; a sparse member's size is its whole size
  bool sparse = false;   // held in the archive as a map of its parts: GNU tar gives it out
};

struct TarHandlers {
  // Asked at each member's header: true to be handed the member's bytes.
  std::function<bool(const TarEntry&)> member;
  // The member's bytes as they come, and the end of them.
  std::function<void(std::string_view)> data;
  std::function<void()> member_end;
};

// True for a block that begins a tar archive: a header whose checksum holds, or an end block.
bool is_tar_block(std::string_view block);

class TarStream {
 public:
  explicit TarStream(TarHandlers handlers) : handlers_(std::move(handlers)) {}

  // The next bytes of the archive. False once a header is no tar header (a damaged archive, or
  // none): nothing more is read then.
  bool feed(std::string_view bytes);
  // True when the archive ended where one may end: at its end block, or between members.
  bool ended_well() const;

 private:
  enum class State { header, sparse_map, data, ended, damaged };
  // What the data after a header is for.
  enum class Use { given, skipped, long_name, pax };

  bool take_header();
  bool take_sparse_map();
  bool end_member();
  bool take_pax_header();

  TarHandlers handlers_;
  State state_ = State::header;
  Use use_ = Use::skipped;
  std::string block_;            // a header so far
  std::string extension_;        // a long name or a pax header so far
  std::string next_name_;        // from the long name or pax header before this member
  std::uint64_t next_size_ = 0;  // from a pax header, when has_next_size_
  bool has_next_size_ = false;
  std::uint64_t next_whole_size_ = 0;  // a sparse member's, from a pax header
  bool has_next_whole_size_ = false;
  bool next_sparse_ = false;
  std::uint64_t left_ = 0;     // bytes of the member's data still to come
  std::uint64_t padding_ = 0;  // then the rest of its last block
};

}  // namespace shell
