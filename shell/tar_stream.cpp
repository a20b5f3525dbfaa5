#include "shell/tar_stream.h"

#include <algorithm>
#include <optional>

namespace shell {

namespace {

constexpr std::size_t block_size = 512;
// A long name or a pax header longer than this is taken for a damaged archive, not kept.
constexpr std::uint64_t most_extension_bytes = std::uint64_t{1} << 20;

unsigned char byte_at(std::string_view block, std::size_t at) {
  return static_cast<unsigned char>(block[at]);
}

// A text field: its bytes up to the first NUL.
std::string_view text_field(std::string_view block, std::size_t at, std::size_t length) {
  std::string_view field = block.substr(at, length);
  return field.substr(0, field.find('\0'));
}

// A number field: octal digits between blanks and NULs, or base-256 (big-endian, top bit set).
std::optional<std::uint64_t> number_field(std::string_view block, std::size_t at, std::size_t length) {
  std::string_view field = block.substr(at, length);
  std::uint64_t value = 0;
  if (byte_at(field, 0) & 0x80) {
    if (byte_at(field, 0) & 0x40) return std::nullopt;  // negative
    value = byte_at(field, 0) & 0x3F;
    for (std::size_t i = 1; i < field.size(); ++i) {
      if (value >> 56) return std::nullopt;
      value = value << 8 | byte_at(field, i);
    }
    return value;
  }
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool any = false;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '7'; ++i, any = true) {
    if (value >> 60) return std::nullopt;
    value = value * 8 + static_cast<std::uint64_t>(field[i] - '0');
  }
  for (; i < field.size(); ++i)
    if (field[i] != ' ' && field[i] != '\0') return std::nullopt;
  if (!any) return std::nullopt;
  return value;
}

// The header's checksum: the sum of its bytes with the checksum field taken as blanks, which old
// tars summed as signed bytes.
bool checksum_holds(std::string_view block) {
  auto stored = number_field(block, 148, 8);
  if (!stored) return false;
  std::uint64_t unsigned_sum = 0;
  std::int64_t signed_sum = 0;
  for (std::size_t i = 0; i < block_size; ++i) {
    bool in_field = i >= 148 && i < 156;
    unsigned_sum += in_field ? ' ' : byte_at(block, i);
    signed_sum += in_field ? ' ' : static_cast<signed char>(block[i]);
  }
  return *stored == unsigned_sum || static_cast<std::int64_t>(*stored) == signed_sum;
}

bool all_zero(std::string_view block) {
  return std::all_of(block.begin(), block.end(), [](char c) { return c == '\0'; });
}

// The padding after `size` bytes of data, up to a whole block.
std::uint64_t padding_after(std::uint64_t size) { return (block_size - size % block_size) % block_size; }

}  // namespace

bool is_tar_block(std::string_view block) {
  return block.size() == block_size && (all_zero(block) || checksum_holds(block));
}

bool TarStream::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    if (state_ == State::ended) return true;  // what follows the end block is not read
    if (state_ == State::damaged) return false;
    if (state_ == State::header || state_ == State::sparse_map) {
      std::size_t wanted = block_size - block_.size();
      block_.append(bytes.substr(0, wanted));
      bytes.remove_prefix(std::min(wanted, bytes.size()));
      if (block_.size() < block_size) continue;
      bool taken = state_ == State::header ? take_header() : take_sparse_map();
      block_.clear();
      if (!taken) {
        state_ = State::damaged;
        return false;
      }
      continue;
    }
    if (left_ > 0) {
      std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left_, bytes.size()));
      std::string_view part = bytes.substr(0, count);
      if (use_ == Use::given) handlers_.data(part);
      if (use_ == Use::long_name || use_ == Use::pax) extension_.append(part);
      left_ -= count;
      bytes.remove_prefix(count);
    } else {
      std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(padding_, bytes.size()));
      padding_ -= count;
      bytes.remove_prefix(count);
    }
    if (left_ == 0 && padding_ == 0 && !end_member()) {
      state_ = State::damaged;
      return false;
    }
  }
  return state_ != State::damaged;
}

bool TarStream::ended_well() const {
  return state_ == State::ended || (state_ == State::header && block_.empty());
}

bool TarStream::take_header() {
  std::string_view block = block_;
  if (all_zero(block)) {
    state_ = State::ended;
    return true;
  }
  if (!checksum_holds(block)) return false;
  auto size = number_field(block, 124, 12);
  if (!size) return false;
  char type = block[156];
  left_ = *size;
  padding_ = padding_after(*size);
  state_ = State::data;
  extension_.clear();
  if (type == 'L' || type == 'x' || type == 'X') {
    // A long name ('L') or a pax header ('x', and Solaris' older 'X') for the next member.
    if (*size > most_extension_bytes) return false;
    use_ = type == 'L' ? Use::long_name : Use::pax;
  } else if (type == 'K' || type == 'g') {
    use_ = Use::skipped;  // a long link target, or pax settings for every member after
  } else {
    TarEntry entry;
    ArchiveMember& member = entry.member;
    if (!next_name_.empty()) {
      member.name = next_name_;
    } else {
      std::string_view name = text_field(block, 0, 100);
      std::string_view prefix = block.substr(257, 6) == std::string_view("ustar\0", 6)
                                    ? text_field(block, 345, 155)
                                    : std::string_view();
      member.name = prefix.empty() ? std::string(name) : std::string(prefix) + "/" + std::string(name);
    }
    // A pax size replaces the header's, for the data that follows too.
    if (has_next_size_ && !next_sparse_) {
      left_ = next_size_;
      padding_ = padding_after(next_size_);
    }
    bool plain = type == '0' || type == '\0';
    member.is_folder = type == '5' || type == 'D' || (plain && member.name.ends_with('/'));
    entry.sparse = type == 'S' || next_sparse_;
    member.is_file = (plain && !member.is_folder) || entry.sparse;
    member.size = left_;
    if (type == 'S') {
      auto whole = number_field(block, 483, 12);
      if (!whole) return false;
      member.size = *whole;
      if (block[482] != '\0') state_ = State::sparse_map;  // more of the map, in blocks of its own
    } else if (entry.sparse && has_next_whole_size_) {
      member.size = next_whole_size_;
    }
    next_name_.clear();
    has_next_size_ = false;
    has_next_whole_size_ = false;
    next_sparse_ = false;
    use_ = handlers_.member(entry) && member.is_file && !entry.sparse ? Use::given : Use::skipped;
  }
  if (state_ == State::data && left_ == 0 && padding_ == 0) return end_member();
  return true;
}

bool TarStream::take_sparse_map() {
  // Each block of an old GNU sparse map says at 504 whether another follows; the data comes after.
  if (block_[504] == '\0') {
    state_ = State::data;
    if (left_ == 0 && padding_ == 0) return end_member();
  }
  return true;
}

bool TarStream::end_member() {
  state_ = State::header;
  if (use_ == Use::given) handlers_.member_end();
  if (use_ == Use::long_name) next_name_ = extension_.substr(0, extension_.find('\0'));
  if (use_ == Use::pax) return take_pax_header();
  return true;
}

// Records of "LENGTH KEYWORD=VALUE\n", LENGTH counting the whole record.
bool TarStream::take_pax_header() {
  std::string_view rest = extension_;
  bool sparse_name = false;
  while (!rest.empty()) {
    std::size_t space = rest.find(' ');
    if (space == std::string_view::npos || space == 0) return false;
    std::uint64_t length = 0;
    for (char digit : rest.substr(0, space)) {
      if (digit < '0' || digit > '9' || length > rest.size()) return false;
      length = length * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    if (length <= space + 1 || length > rest.size() || rest[length - 1] != '\n') return false;
    std::string_view record = rest.substr(space + 1, length - space - 2);
    rest.remove_prefix(length);
    std::size_t equals = record.find('=');
    if (equals == std::string_view::npos) return false;
    std::string_view keyword = record.substr(0, equals);
    std::string_view value = record.substr(equals + 1);
    auto number = [&]() -> std::optional<std::uint64_t> {
      std::uint64_t n = 0;
      if (value.empty()) return std::nullopt;
      for (char digit : value) {
        if (digit < '0' || digit > '9' || n >> 59) return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(digit - '0');
      }
      return n;
    };
    if (keyword == "GNU.sparse.name" || (keyword == "path" && !sparse_name)) {
      next_name_ = value;
      sparse_name = sparse_name || keyword == "GNU.sparse.name";
    } else if (keyword == "size" || keyword == "GNU.sparse.size" || keyword == "GNU.sparse.realsize") {
      auto n = number();
      if (!n) return false;
      (keyword == "size" ? next_size_ : next_whole_size_) = *n;
      (keyword == "size" ? has_next_size_ : has_next_whole_size_) = true;
    }
    if (keyword.starts_with("GNU.sparse.")) next_sparse_ = true;
  }
  return true;
}

}  // namespace shell
