#include "tests/undo_board.h"

#include <cstdio>

#include "tests/scripted_run.h"

namespace tests {

void make_board(const TempDrives& drives) {
  drives.write('C', "UPLOADS/NEW.TXT", "a new file\r\n");
  drives.write('C', "UPLOADS/SAME.TXT", "the newer SAME\r\n");
  drives.write('C', "UPLOADS/SKIP.TXT", "not added\r\n");
  drives.write('C', "TEMP/FILELIST.BBS", "an earlier listing\r\n");
  drives.write('C', "TEMP/FILES.BBS", "OLD.ZIP\r\n");
  drives.write('C', "TEMP/WORKFILE.DAT", "OLD.ZIP       D:\\GAMES       3             0 \r\n");
  drives.write('C', "TEMP/COSTFILE.DAT", std::string("OLD.ZIP        3 \r\n") + "\x1a");
  drives.write('D', "GAMES/SAME.TXT", "the earlier SAME\r\n");
}

const std::string board_replies =
    replies({"C:\\UPLOADS", "y", "D:\\GAMES", "1", "y", "5", "y", "D:\\GAMES", "2", "y", "7", "n"});

std::filesystem::path steps_file(const TempDrives& drives, int run) {
  char name[32];
  std::snprintf(name, sizeof name, "run-%06d", run);
  return drives.state() / "quilldock" / "journal" / name / "steps";
}

std::vector<quilldock::JournalRecord> read_steps(const std::filesystem::path& steps) {
  return quilldock::decode_journal(read_file(steps)).records;
}

void write_steps(const std::filesystem::path& steps, const std::vector<quilldock::JournalRecord>& records) {
  std::string bytes;
  for (const auto& record : records) bytes += quilldock::encode_record(record);
  write_file(steps, bytes);
}

}  // namespace tests
