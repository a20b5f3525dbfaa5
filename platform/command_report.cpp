#include "platform/command_report.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/host_io.h"

namespace platform {

namespace {

int taken_channel = -1;

std::string bytes_of(int fd) {
  std::string bytes;
  char block[4096];
  for (off_t at = 0;;) {
    ssize_t got = ::pread(fd, block, sizeof block, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
    at += got;
  }
  return bytes;
}

}  // namespace

const std::string& ReportRecord::field(std::size_t index) const {
  static const std::string none;
  return index < fields.size() ? fields[index] : none;
}

std::string encoded_record(const ReportRecord& record) {
  std::string bytes;
  auto add = [&bytes](std::string_view text) {
    bytes += std::to_string(text.size());
    bytes += ':';
    bytes += text;
  };
  add(record.kind);
  for (const std::string& field : record.fields) add(field);
  bytes += '\n';
  return bytes;
}

std::vector<ReportRecord> decoded_records(std::string_view bytes) {
  std::vector<ReportRecord> records;
  std::vector<std::string> fields;
  while (!bytes.empty()) {
    if (bytes.front() == '\n') {
      if (!fields.empty()) {
        ReportRecord record{std::move(fields.front()), {}};
        record.fields.assign(std::make_move_iterator(fields.begin() + 1),
                             std::make_move_iterator(fields.end()));
        records.push_back(std::move(record));
      }
      fields.clear();
      bytes.remove_prefix(1);
      continue;
    }
    std::size_t length = 0;
    auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), length);
    std::size_t digits = static_cast<std::size_t>(end - bytes.data());
    // A torn or damaged record ends what can be read: nothing after it is taken.
    if (error != std::errc() || digits == 0 || digits >= bytes.size() || bytes[digits] != ':' ||
        bytes.size() - digits - 1 < length)
      break;
    fields.emplace_back(bytes.substr(digits + 1, length));
    bytes.remove_prefix(digits + 1 + length);
  }
  return records;
}

std::optional<ReportChannel> ReportChannel::make() {
  UniqueFd file(::memfd_create("quilldock-report", MFD_CLOEXEC));
  if (!file) return std::nullopt;
  return ReportChannel(std::move(file));
}

void ReportChannel::clear(const std::vector<ReportRecord>& handed) {
  if (::ftruncate(file_.get(), 0) != 0 || ::lseek(file_.get(), 0, SEEK_SET) != 0) return;
  std::string bytes;
  for (const ReportRecord& record : handed) bytes += encoded_record(record);
  // The command's own records follow, from where the shared offset stands.
  write_all(file_.get(), bytes);
}

std::optional<std::vector<ReportRecord>> ReportChannel::read() const {
  std::vector<ReportRecord> records = decoded_records(bytes_of(file_.get()));
  if (records.empty() || records.back().kind != "end") return std::nullopt;
  return records;
}

std::vector<ReportRecord> take_report_channel() {
  const char* named = std::getenv(std::string(report_variable).c_str());
  if (named == nullptr) return {};
  std::string value = named;
  ::unsetenv(std::string(report_variable).c_str());
  int fd = -1;
  if (!field_number(value, fd) || fd < 0) return {};
  if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return {};  // not open: nobody to report to
  taken_channel = fd;
  return decoded_records(bytes_of(fd));
}

void report_effect(const ReportRecord& record) {
  if (taken_channel >= 0) write_all(taken_channel, encoded_record(record));
}

}  // namespace platform
