// What a command of our interpreter did, told to the program that started it: each effect (a
// file copied, replaced, deleted, extracted) is one record on a report channel that the program
// hands the interpreter as a descriptor. The program then takes the interpreter's word for what
// happened instead of looking at the disk and working it out again. An interpreter that is not
// ours writes no report, and the program knows that it cannot follow the commands.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_fd.h"

namespace platform {

// The descriptor that the report channel has in the interpreter, and the variable that says so.
inline constexpr int report_descriptor = 3;
inline constexpr std::string_view report_variable = "QUILLDOCK_REPORT_FD";

// One effect of a command: its kind ("copy", "end") and its fields. A copy's fields are its
// outcome ("copied" or "refused"), the host path written, "replaced" or "new", the DOS name that
// the copy has, and "renamed" when that is a plain name made for it (dosfs/copy_destination.h), else
// "as-named"; the "end" record, written last, holds the command's exit status.
struct ReportRecord {
  std::string kind;
  std::vector<std::string> fields;
  const std::string& field(std::size_t index) const;  // "" past the last
};

// Records as bytes and back: each field a netstring ("5:hello"), a record ended by a line feed,
// so that any host path stands in a field as it is.
std::string encoded_record(const ReportRecord& record);
std::vector<ReportRecord> decoded_records(std::string_view bytes);

// A field that is a whole decimal number and nothing else, into `value`.
template <typename Number>
bool field_number(std::string_view text, Number& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The program's side: an anonymous file, emptied before each command and read after it.
class ReportChannel {
 public:
  // Nothing where the host cannot make one; the commands then run unreported.
  static std::optional<ReportChannel> make();
  int descriptor() const { return file_.get(); }
  // Empties the channel, and puts in what the program hands the next command.
  void clear(const std::vector<ReportRecord>& handed = {});
  // What the command reported; nothing when it wrote no end record (an interpreter not ours).
  std::optional<std::vector<ReportRecord>> read() const;

 private:
  explicit ReportChannel(UniqueFd file) : file_(std::move(file)) {}
  UniqueFd file_;
};

// The interpreter's side, once at its start: the channel named by the variable, taken out of the
// environment and closed on exec, so that no program it starts in turn sees it; what the program
// handed the command on it.
std::vector<ReportRecord> take_report_channel();
// Writes one record to the channel taken; nothing without one.
void report_effect(const ReportRecord& record);

}  // namespace platform
