#include "quilldock/run_journal.h"

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "quilldock/sha256.h"

namespace quilldock {

namespace {

constexpr std::size_t check_digits = 8;

// The percent sign counts as not plain because it opens an escape. The unsigned type keeps bytes
// from 0x80 up above the range instead of negative.
bool is_plain(unsigned char byte) { return byte > ' ' && byte < 0x7f && byte != '%'; }

// Appends the field to the line, each byte that is not plain as %XX.
void append_escaped(std::string& line, std::string_view text) {
  static const char digits[] = "0123456789ABCDEF";
  // An empty field still takes its place between the blanks.
  if (text.empty()) {
    line += '%';
    return;
  }
  for (unsigned char byte : text) {
    if (is_plain(byte)) {
      line += static_cast<char>(byte);
    } else {
      line += '%';
      line += digits[byte >> 4];
      line += digits[byte & 15];
    }
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool unescape(std::string_view text, std::string& out) {
  out.clear();
  // A lone percent sign can only mean an empty field, since a real one is written %25.
  if (text == "%") return true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%41" passes and gives "A", while "%4" is refused.
    if (i + 2 >= text.size()) return false;
    int high = hex_value(text[i + 1]);
    int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

std::vector<std::string_view> split_blanks(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  // The bound includes line.size() so that an empty line still gives one empty word and a trailing
  // blank gives an empty last one; words[0] therefore exists for every caller.
  while (at <= line.size()) {
    std::size_t blank = line.find(' ', at);
    if (blank == std::string_view::npos) blank = line.size();
    words.push_back(line.substr(at, blank - at));
    at = blank + 1;
  }
  return words;
}

}  // namespace

// The empty string is static because the caller gets a reference that must outlive the call.
const std::string& JournalRecord::field(std::size_t index) const {
  static const std::string none;
  return index < fields.size() ? fields[index] : none;
}

std::uint64_t JournalRecord::count_field(std::size_t index) const {
  return std::strtoull(field(index).c_str(), nullptr, 10);
}

std::string encode_record(const JournalRecord& record) {
  std::string line;
  append_escaped(line, record.kind);
  for (const std::string& field : record.fields) {
    line += ' ';
    append_escaped(line, field);
  }
  std::string check = sha256_hex(line);
  line += ' ';
  line.append(check, 0, check_digits);
  line += '\n';
  return line;
}

namespace {

// The record of one line (without its line end), or nothing when its check digits or escapes are bad.
std::optional<JournalRecord> decode_line(std::string_view line) {
  if (line.size() < check_digits + 2 || line[line.size() - check_digits - 1] != ' ') return std::nullopt;
  std::string_view body = line.substr(0, line.size() - check_digits - 1);
  if (sha256_hex(body).substr(0, check_digits) != line.substr(line.size() - check_digits))
    return std::nullopt;
  std::vector<std::string_view> words = split_blanks(body);
  JournalRecord record;
  if (!unescape(words[0], record.kind)) return std::nullopt;
  for (std::size_t i = 1; i < words.size(); ++i) {
    record.fields.emplace_back();
    if (!unescape(words[i], record.fields.back())) return std::nullopt;
  }
  return record;
}

}  // namespace

DecodedJournal decode_journal(std::string_view bytes) {
  DecodedJournal journal;
  std::size_t at = 0;
  for (;;) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) {
      journal.sound_bytes = at;
      return journal;
    }
    std::optional<JournalRecord> record = decode_line(bytes.substr(at, end - at));
    if (!record) break;
    journal.records.push_back(std::move(*record));
    at = end + 1;
  }
  // A bad line. A kill or crash tears only the end: a sound line after it says that it is damage.
  journal.sound_bytes = at;
  for (std::size_t next = bytes.find('\n', at) + 1; next != 0 && next < bytes.size();) {
    std::size_t end = bytes.find('\n', next);
    if (end == std::string_view::npos) break;
    if (decode_line(bytes.substr(next, end - next))) {
      journal.damaged_line = journal.records.size() + 1;
      break;
    }
    next = end + 1;
  }
  return journal;
}

bool for_each_record(const std::filesystem::path& path,
                     const std::function<void(const JournalRecord&)>& each) {
  std::string line;
  bool stopped = false;
  // A last line without its line end is torn: it stays in `line`, never decoded.
  auto read = host_files().read_chunks(path, UINT64_MAX, [&](std::string_view chunk) {
    for (std::size_t at = 0; !stopped && at < chunk.size();) {
      std::size_t end = chunk.find('\n', at);
      line.append(chunk.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
      if (end == std::string_view::npos) break;
      at = end + 1;
      std::optional<JournalRecord> record = decode_line(line);
      line.clear();
      if (!record) {
        stopped = true;
        break;
      }
      each(*record);
    }
    return !stopped;
  });
  return read.ok();
}

DecodedJournal read_decoded_journal(const std::filesystem::path& path) {
  auto bytes = host_files().read_file(path);
  return bytes.ok() ? decode_journal(bytes.value) : DecodedJournal{};
}

bool JournalFile::open(const std::filesystem::path& path) {
  auto opened = host_files().open_append(path, platform::FileService::Start::keep, 0600);
  file_ = std::move(opened.value);
  return opened.ok();
}

bool JournalFile::append(const JournalRecord& record, Flush flush) {
  if (!file_) return false;
  if (!file_->append(encode_record(record), flush).ok()) {
    file_.reset();
    return false;
  }
  return true;
}

}  // namespace quilldock
