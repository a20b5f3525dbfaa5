// The run journal's file: one record a line, appended and flushed to the disk one at a time.
//
// A line is the record's kind and fields, each escaped so that it holds no blank, line end or
// byte outside printable ASCII, then the first eight hex digits of the SHA-256 of all before it:
//
//     copy-done 3 1f2e03a9\n
//
// A crash or kill can only tear the journal's end, the lines after its last flush (a flush takes
// every line before it along); reading stops at the first line that has no line end or whose check
// digits do not match, so the journal never claims a step whose record did not reach the disk whole.
// The check digits tell a torn or damaged line; they are no seal, since anyone can compute them
// (journal_store.h says who may write a journal that is trusted).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_service.h"
#include "quilldock/host_files.h"

namespace quilldock {

struct JournalRecord {
  std::string kind;
  std::vector<std::string> fields;

  // The field at `index`, or "" past the last.
  const std::string& field(std::size_t index) const;
  // That field as a decimal count (a size or an offset), 0 when it holds none.
  std::uint64_t count_field(std::size_t index) const;
};

std::string encode_record(const JournalRecord& record);

// A journal as read: the records of its whole lines up to the first bad one. A bad line that
// sound lines follow is no torn end but damage (a byte changed on the disk, a hand edit): then
// the records prove only the run's steps up to it, and the journal may not grow past it.
struct DecodedJournal {
  std::vector<JournalRecord> records;
  std::size_t sound_bytes = 0;   // the bytes of the whole lines before the first bad or torn one
  std::size_t damaged_line = 0;  // the bad line, counted from 1, when sound lines follow it; else 0
};
DecodedJournal decode_journal(std::string_view bytes);

// The records of a journal file one at a time, up to its first torn or bad line, holding only one
// line in memory; false when the file cannot be read.
bool for_each_record(const std::filesystem::path& path,
                     const std::function<void(const JournalRecord&)>& each);

// A journal file (no records when it cannot be read).
DecodedJournal read_decoded_journal(const std::filesystem::path& path);

// A journal file open for appending. An append reaches the disk before it returns, with every
// record before it; one made `with_next` goes along with the next flushed one.
class JournalFile {
 public:
  using Flush = platform::AppendFile::Flush;
  // Opens the file, creating it (and flushing its folder) when it is new; false when the host refuses.
  bool open(const std::filesystem::path& path);
  // Writes the record's line and flushes it (or leaves it to the next flush); false (and the
  // file closed) when the host refuses.
  bool append(const JournalRecord& record, Flush flush = Flush::now);

 private:
  std::unique_ptr<platform::AppendFile> file_;
};

}  // namespace quilldock
