#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "console/channels.h"
#include "console/failure.h"
#include "dosfs/drives.h"
#include "platform/file_system.h"
#include "testing/console_errors.h"
#include "testing/console_files.h"
#include "testing/files.h"
#include "testing/scratch_folder.h"

namespace console {
namespace {

using platform::Refusal;
using Call = test_support::MemoryFileService::Call;

// Tests for a value of zero or more, so a stored zero byte is kept and only the -1 at the end of
// the data stops the loop. The channel stays open.
std::string read_all(int channel) {
  std::string bytes;
  for (int byte; (byte = read_byte(channel)) >= 0;) bytes += static_cast<char>(byte);
  return bytes;
}

void write_text(int channel, const std::string& bytes) {
  for (char c : bytes) write_bytes(channel, std::string_view(&c, 1));
}

class ChannelTest : public ::testing::Test {
 protected:
  ChannelTest() { files().make_folders("/c/TEMP"); }
  MemoryFileService& files() { return memory.files; }
  UsingMemoryFiles memory;
};

// The open checks come in a fixed order: each row breaks two rules, and the earlier one wins.
struct OpenCheckCase {
  const char* what;
  const char* name;
  int channel;
  Mode mode;
  int error;
};

class OpenCheckTest : public ChannelTest, public ::testing::WithParamInterface<OpenCheckCase> {};

TEST_P(OpenCheckTest, FailsWithTheFirstRuleBroken) {
  const OpenCheckCase& c = GetParam();
  files().put("/c/TEMP/OPEN.TXT", "x");
  open_channel("C:\\TEMP\\OPEN.TXT", 1, Mode::output);
  EXPECT_EQ(error_of([&] { open_channel(c.name, c.channel, c.mode); }), c.error) << c.what;
}

// The rows pin this order: the name's form and drive (52, 64, 68), then the range of the number
// (52), then a number in use (55), and only then the device check or the search for the file. So
// "LPT1:" on 256 gives 52 and not 68, and the missing x.txt on the busy channel 1 gives 55 and not
// 53.
INSTANTIATE_TEST_SUITE_P(
    Order, OpenCheckTest,
    ::testing::Values(OpenCheckCase{"empty name before the range", "", 0, Mode::input, 52},
                      OpenCheckCase{"bad name before the range", "a+b", 0, Mode::input, 64},
                      OpenCheckCase{"pattern before the range", "*.txt", 300, Mode::input, 64},
                      OpenCheckCase{"channel 0", "x.txt", 0, Mode::input, 52},
                      OpenCheckCase{"channel 256", "x.txt", 256, Mode::input, 52},
                      OpenCheckCase{"range before the device", "LPT1:", 256, Mode::output, 52},
                      OpenCheckCase{"in use before the device", "lpt1:", 1, Mode::output, 55},
                      OpenCheckCase{"device", "cons:", 2, Mode::input, 68},
                      OpenCheckCase{"in use before the file check", "x.txt", 1, Mode::input, 55},
                      OpenCheckCase{"same file, other spelling", "c:\\temp\\open.txt", 2, Mode::append, 55},
                      OpenCheckCase{"same file through ..", "c:\\temp\\..\\temp\\open.txt", 3, Mode::output,
                                    55},
                      OpenCheckCase{"bad drive before the range", "q:x", 0, Mode::input, 68}));

TEST_F(ChannelTest, InputMayShareAFileWithAnyChannel) {
  files().put("/c/TEMP/A.TXT", "ab");
  open_channel("C:\\TEMP\\A.TXT", 1, Mode::output);
  open_channel("c:\\temp\\a.txt", 2, Mode::input);
  open_channel("C:\\TEMP\\A.TXT", 3, Mode::input);
  EXPECT_EQ(read_byte(3), 'a');
  EXPECT_EQ(read_all(2), "ab");
  EXPECT_TRUE(is_open_anywhere("C:\\TEMP\\A.TXT"));
  close_channel({1, 2, 3});
  EXPECT_FALSE(is_open_anywhere("C:\\TEMP\\A.TXT"));
  EXPECT_FALSE(channel_mode(1));
}

TEST_F(ChannelTest, ClosingWhatIsNotOpenDoesNothing) {
  close_channel({7, 0, 256, -3});
  close_all();
  open_channel("C:\\TEMP\\A.TXT", 1, Mode::output);
  // The second 1 finds the number already free. Were it closed again, the count below would be 3.
  close_channel({1, 1});
  EXPECT_EQ(files().closes, 2);  // the created file, closed and opened again, and the close
  open_channel("C:\\TEMP\\A.TXT", 1, Mode::input);  // a closed number opens again
}

TEST_F(ChannelTest, TheEndOfFileMarkEndsTheDataForGood) {
  files().put("/c/TEMP/A.TXT",
              "A\r\n\x1A"
              "B\r\n");
  open_channel("C:\\TEMP\\A.TXT", 1, Mode::input);
  EXPECT_EQ(read_byte(1), 'A');
  EXPECT_EQ(read_byte(1), '\r');
  EXPECT_FALSE(at_end(1));
  EXPECT_EQ(read_byte(1), '\n');
  EXPECT_TRUE(at_end(1));
  EXPECT_EQ(read_byte(1), -1);
  EXPECT_EQ(read_byte(1), -1);
  EXPECT_TRUE(at_end(1));
}

TEST_F(ChannelTest, AtEndIsTrueAtOnceOnEmptyAndMarkOnlyFiles) {
  for (const char* bytes : {"", "\x1A", "\x1A\x1A more"}) {
    files().put("/c/TEMP/A.TXT", bytes);
    open_channel("C:\\TEMP\\A.TXT", 1, Mode::input);
    EXPECT_TRUE(at_end(1)) << bytes;
    EXPECT_EQ(read_byte(1), -1);
    close_channel({1});
  }
}

TEST_F(ChannelTest, ReadsAcrossBufferRefillsAndUnreadsAtTheirEdge) {
  std::string bytes;
  for (int i = 0; i < 1300; ++i) bytes += static_cast<char>('a' + i % 26);
  files().put("/c/TEMP/A.TXT", bytes);
  open_channel("C:\\TEMP\\A.TXT", 1, Mode::input);
  std::string got;
  for (int i = 0; i < 512; ++i) got += static_cast<char>(read_byte(1));
  unread_byte(1);
  EXPECT_EQ(read_byte(1), static_cast<unsigned char>(bytes[511]));
  EXPECT_EQ(read_byte(1), static_cast<unsigned char>(bytes[512]));
  unread_byte(1);
  EXPECT_EQ(got + read_all(1), bytes);
  EXPECT_TRUE(at_end(1));
}

TEST_F(ChannelTest, ChannelsAreUsedOnlyInTheirMode) {
  files().put("/c/TEMP/IN.TXT", "x");
  open_channel("C:\\TEMP\\IN.TXT", 1, Mode::input);
  open_channel("C:\\TEMP\\OUT.TXT", 2, Mode::output);
  open_channel("C:\\TEMP\\APP.TXT", 3, Mode::append);
  EXPECT_EQ(error_of([] { write_bytes(1, "x"); }), 54);
  EXPECT_EQ(error_of([] { at_end(2); }), 54);
  EXPECT_EQ(error_of([] { at_end(3); }), 54);
  EXPECT_EQ(error_of([] { read_byte(2); }), 54);
  EXPECT_EQ(error_of([] { at_end(4); }), 52);
  EXPECT_EQ(error_of([] { write_bytes(4, "x"); }), 52);
  EXPECT_EQ(error_of([] { at_end(0); }), 52);
  EXPECT_EQ(channel_mode(3), Mode::append);
}

TEST_F(ChannelTest, OutputReplacesTheOldContents) {
  struct Case {
    std::string written;
  };
  for (const Case& c : {Case{""}, Case{"0123456789"}, Case{std::string(1500, 'z')}}) {
    files().put("/c/TEMP/OLD.TXT", std::string(1000, 'o'));
    open_channel("c:\\temp\\old.txt", 1, Mode::output);
    write_text(1, c.written);
    close_channel({1});
    EXPECT_EQ(files().bytes_of("/c/TEMP/OLD.TXT"), c.written);
  }
}

TEST_F(ChannelTest, OutputAndAppendCreateAMissingFile) {
  open_channel("C:\\TEMP\\NEW.TXT", 1, Mode::output);
  open_channel("C:\\TEMP\\NEW2.TXT", 2, Mode::append);
  write_text(2, "hi");
  close_all();
  EXPECT_EQ(files().bytes_of("/c/TEMP/NEW.TXT"), "");
  EXPECT_EQ(files().bytes_of("/c/TEMP/NEW2.TXT"), "hi");
  EXPECT_EQ(files().open_now, 0);
}

TEST_F(ChannelTest, AppendWritesOverTheFirstMarkOfTheLast128Bytes) {
  struct Case {
    std::string before, after;
  };
  const std::string long_head(200, 'h');
  for (const Case& c : {
           Case{"", "X"},
           Case{"AB", "ABX"},
           Case{"AB\x1A", "ABX"},
           Case{"AB\x1A"
                "CD",
                "ABX"},  // what the mark hid is cut away, never shown behind the new bytes
           Case{"AB\x1A\x1A", "ABX"},
           Case{"\x1A" + long_head, "\x1A" + long_head + "X"},  // a mark too far back is data
           Case{long_head + "\x1A"
                            "CD",
                long_head + "X"},
       }) {
    files().put("/c/TEMP/COST.DAT", c.before);
    open_channel("C:\\TEMP\\COST.DAT", 1, Mode::append);
    EXPECT_EQ(channel_column(1), 0);
    write_bytes(1, "X");
    close_channel({1});
    EXPECT_EQ(files().bytes_of("/c/TEMP/COST.DAT"), c.after);
  }
}

TEST_F(ChannelTest, RefusedOpensGiveTheirErrors) {
  files().put("/c/TEMP/RO.TXT", "r");
  struct Case {
    const char* what;
    Refusal refusal;
    Mode mode;
    int error;
  };
  for (const Case& c : {
           Case{"locked, input", Refusal::sharing_violation, Mode::input, 70},
           Case{"access, input", Refusal::access_denied, Mode::input, 75},
           Case{"access, output", Refusal::access_denied, Mode::output, 75},
           Case{"no handle, input", Refusal::no_handles, Mode::input, 53},
           Case{"no handle, output", Refusal::no_handles, Mode::output, 67},
           Case{"no handle, append", Refusal::no_handles, Mode::append, 75},
           Case{"not ready", Refusal::not_ready, Mode::input, 71},
           Case{"write-protected", Refusal::write_protected, Mode::output, 70},
           Case{"bad medium", Refusal::bad_medium, Mode::append, 72},
       }) {
    files().refuse(Call::open, "/c/TEMP/RO.TXT", c.refusal);
    EXPECT_EQ(error_of([&] { open_channel("C:\\TEMP\\RO.TXT", 1, c.mode); }), c.error) << c.what;
    EXPECT_FALSE(channel_mode(1)) << c.what;
  }
  EXPECT_EQ(files().open_now, 0);
}

TEST_F(ChannelTest, MissingFilesAndFolders) {
  EXPECT_EQ(error_of([] { open_channel("C:\\TEMP\\NONE.TXT", 1, Mode::input); }), 53);
  EXPECT_EQ(error_of([] { open_channel("C:\\NODIR\\X.TXT", 1, Mode::output); }), 76);
  EXPECT_EQ(error_of([] { open_channel("C:\\NODIR\\X.TXT", 1, Mode::append); }), 76);
  EXPECT_EQ(error_of([] { open_channel("C:\\NODIR\\X.TXT", 1, Mode::input); }), 76);
  files().refuse(Call::create, "/c/TEMP/FULL.TXT", Refusal::no_room_for_entry);
  EXPECT_EQ(error_of([] { open_channel("C:\\TEMP\\FULL.TXT", 1, Mode::output); }), 67);
  files().refuse(Call::create, "/c/TEMP/FULL.TXT", Refusal::access_denied);
  EXPECT_EQ(error_of([] { open_channel("C:\\TEMP\\FULL.TXT", 1, Mode::append); }), 75);
}

TEST_F(ChannelTest, AppendOnAWriteOnlyFileFailsWith75AndLeavesNothingOpen) {
  files().put("/c/TEMP/WO.TXT", "keep");
  files().refuse(Call::open_read_write, "/c/TEMP/WO.TXT", Refusal::access_denied);
  EXPECT_EQ(error_of([] { open_channel("C:\\TEMP\\WO.TXT", 1, Mode::append); }), 75);
  EXPECT_FALSE(channel_mode(1));
  EXPECT_EQ(files().open_now, 0);
  EXPECT_EQ(files().bytes_of("/c/TEMP/WO.TXT"), "keep");
}

TEST_F(ChannelTest, TheColumnCountsPrintableBytesAndWraps) {
  struct Case {
    std::string bytes;
    int column;
  };
  for (const Case& c : {
           Case{"", 0},
           Case{"abc", 3},
           Case{"ab\rc", 1},
           Case{"ab\r\n", 0},
           Case{"ab\n\t\x1A\x07", 2},
           Case{"\x80\xFF ", 3},
           Case{std::string(255, 'x'), 255},
           Case{std::string(256, 'x'), 0},
           Case{std::string(300, 'x'), 44},
           Case{std::string(600, 'x') + "\r" + std::string(700, 'y'), 700 % 256},
       }) {
    // Byte by byte, and as runs that straddle the buffer's edge.
    for (bool runs : {false, true}) {
      open_channel("C:\\TEMP\\COL.TXT", 1, Mode::output);
      if (runs) {
        write_bytes(1, std::string(500, '-') + "\r");
        write_bytes(1, c.bytes);
      } else {
        write_text(1, c.bytes);
      }
      EXPECT_EQ(channel_column(1), c.column) << c.bytes.size() << (runs ? " in runs" : "");
      close_channel({1});
      // A written 0x1A is stored like any other byte.
      EXPECT_EQ(files().bytes_of("/c/TEMP/COL.TXT"), (runs ? std::string(500, '-') + "\r" : "") + c.bytes);
    }
  }
}

TEST_F(ChannelTest, ARefusedReadFailsAndLeavesTheChannelOpen) {
  files().put("/c/TEMP/A.TXT", "abc");
  open_channel("C:\\TEMP\\A.TXT", 1, Mode::input);
  files().refuse(Call::read, "/c/TEMP/A.TXT", Refusal::sharing_violation);
  EXPECT_EQ(error_of([] { read_byte(1); }), 70);
  files().refuse(Call::read, "/c/TEMP/A.TXT", Refusal::other);
  EXPECT_EQ(error_of([] { read_byte(1); }), 75);
  EXPECT_EQ(channel_mode(1), Mode::input);
}

TEST_F(ChannelTest, AFailedAppendScanDiscardsTheChannel) {
  files().put("/c/TEMP/A.TXT", "abc");
  files().refuse(Call::read, "/c/TEMP/A.TXT", Refusal::bad_medium);
  EXPECT_EQ(error_of([] { open_channel("C:\\TEMP\\A.TXT", 1, Mode::append); }), 72);
  EXPECT_FALSE(channel_mode(1));
  EXPECT_EQ(files().open_now, 0);
}

TEST_F(ChannelTest, ARefusedWriteLosesTheWaitingBytesAndKeepsTheChannel) {
  open_channel("C:\\TEMP\\A.TXT", 1, Mode::output);
  write_text(1, std::string(512, 'a'));
  files().refuse(Call::write, "/c/TEMP/A.TXT", Refusal::access_denied);
  EXPECT_EQ(error_of([] { write_bytes(1, "b"); }), 75);
  files().refusals.clear();
  write_text(1, "cd");
  close_channel({1});
  EXPECT_EQ(files().bytes_of("/c/TEMP/A.TXT"), "cd");
}

TEST_F(ChannelTest, AFullDiskKeepsWhatWasWrittenAndDiscardsTheChannel) {
  files().put("/c/TEMP/A.TXT", "old");
  open_channel("C:\\TEMP\\A.TXT", 1, Mode::append);
  files().room = 600;
  write_text(1, std::string(512, 'a'));
  EXPECT_EQ(error_of([] { write_text(1, std::string(512, 'b') + "c"); }), 61);
  EXPECT_FALSE(channel_mode(1));
  EXPECT_EQ(files().open_now, 0);
  EXPECT_EQ(files().bytes_of("/c/TEMP/A.TXT"), "old" + std::string(512, 'a') + std::string(88, 'b'));
  close_all();  // nothing is left to close, and nothing is written twice
}

TEST_F(ChannelTest, ClosingClosesEachChannelOnceEvenWhenItFails) {
  open_channel("C:\\TEMP\\A.TXT", 1, Mode::output);
  open_channel("C:\\TEMP\\B.TXT", 2, Mode::output);
  open_channel("C:\\TEMP\\C.TXT", 3, Mode::output);
  write_text(1, "one");
  write_text(2, "two");
  write_text(3, "three");
  files().room = 3;
  // The first close writes "one" and fills the disk; the second is short and fails, gone before
  // its failure; the third stays open for the next close_all.
  EXPECT_EQ(error_of([] { close_all(); }), 61);
  EXPECT_FALSE(channel_mode(1));
  EXPECT_FALSE(channel_mode(2));
  EXPECT_EQ(channel_mode(3), Mode::output);
  files().room = 100;
  close_all();
  EXPECT_EQ(files().bytes_of("/c/TEMP/A.TXT"), "one");
  EXPECT_EQ(files().bytes_of("/c/TEMP/B.TXT"), "");
  EXPECT_EQ(files().bytes_of("/c/TEMP/C.TXT"), "three");
  EXPECT_EQ(files().open_now, 0);
}

TEST_F(ChannelTest, AFailedCloseStillDiscardsTheChannel) {
  files().put("/c/TEMP/A.TXT", "abc");
  open_channel("C:\\TEMP\\A.TXT", 1, Mode::input);
  files().refuse(Call::close, "/c/TEMP/A.TXT", Refusal::not_ready);
  EXPECT_EQ(error_of([] { close_channel({1}); }), 71);
  EXPECT_FALSE(channel_mode(1));
}

// On real files, through the host's file services with C: mapped to a temporary folder.
class HostChannelTest : public ::testing::Test {
 protected:
  // Reads the host's file directly, past the channels, so a fault in reading channels can't hide
  // one in writing.
  std::string host_bytes(const std::string& relative) {
    return test_support::read_file(scratch.path() / relative);
  }

  // Must stay ahead of `scratch`, which is bound to a part of it: members are built in the order
  // they are declared.
  UsingScratchDrive drive;
  test_support::ScratchFolder& scratch = drive.scratch;
};

// A name without a dot is cut after eight letters and the rest becomes the extension, and an
// extension is cut to three: "readme.text" finds readme.tex, whatever the case on the host. More
// than eight letters in front of a dot is refused with 64.
TEST_F(HostChannelTest, FoldedNamesOpenTheirShortForms) {
  open_channel("abcdefghij", 1, Mode::output);
  write_text(1, "x\r\n");
  close_all();
  EXPECT_EQ(host_bytes("temp/ABCDEFGH.IJ"), "x\r\n");

  scratch.file("temp/readme.tex", "read me");
  open_channel("readme.text", 1, Mode::input);
  EXPECT_EQ(read_all(1), "read me");
  EXPECT_EQ(error_of([] { open_channel("abcdefghij.txt", 2, Mode::input); }), 64);
}

TEST_F(HostChannelTest, OneFileUnderTwoSpellingsIsOpenOnce) {
  open_channel("C:\\TEMP\\COSTFILE.DAT", 1, Mode::output);
  EXPECT_EQ(error_of([] { open_channel("C:\\temp\\costfile.dat", 2, Mode::append); }), 55);
  EXPECT_EQ(error_of([] { open_channel("costfile.dat", 2, Mode::output); }), 55);
}

// An append that writes nothing leaves the mark and the "CD" behind it alone, unlike an output
// channel, whose close cuts the file even when nothing was written.
TEST_F(HostChannelTest, AppendCutsWhatFollowsTheMarkOnlyWhenItWrites) {
  scratch.file("temp/cost.dat",
               "AB\x1A"
               "CD");
  open_channel("cost.dat", 1, Mode::append);
  close_all();
  EXPECT_EQ(host_bytes("temp/cost.dat"),
            "AB\x1A"
            "CD");

  open_channel("cost.dat", 1, Mode::append);
  write_text(1, "X");
  close_all();
  EXPECT_EQ(host_bytes("temp/cost.dat"), "ABX");
}

TEST_F(HostChannelTest, OutputOverALongerFileLeavesOnlyWhatWasWritten) {
  scratch.file("temp/work.dat", std::string(1000, 'o'));
  open_channel("work.dat", 1, Mode::output);
  write_text(1, "0123456789");
  close_all();
  EXPECT_EQ(host_bytes("temp/work.dat"), "0123456789");
}

TEST_F(HostChannelTest, MissingFilesAndFoldersOnTheHost) {
  EXPECT_EQ(error_of([] { open_channel("none.txt", 1, Mode::input); }), 53);
  EXPECT_EQ(error_of([] { open_channel("C:\\NODIR\\X.TXT", 1, Mode::output); }), 76);
  open_channel("new.txt", 1, Mode::append);
  close_all();
  EXPECT_TRUE(std::filesystem::exists(scratch.path() / "temp" / "NEW.TXT"));
}

TEST_F(HostChannelTest, AFullDiskFailsWith61AndTheChannelIsGone) {
  // On Linux each write to /dev/full fails for lack of space, which gives a real full disk without
  // filling one.
  std::filesystem::create_symlink("/dev/full", scratch.path() / "temp" / "FULL.DAT");
  open_channel("full.dat", 1, Mode::append);
  write_text(1, "a line\r\n");
  // The eight bytes were only waiting, so writing them raised no error. The close is the first to
  // touch the device.
  EXPECT_EQ(error_of([] { close_all(); }), 61);
  EXPECT_FALSE(channel_mode(1));

  // Through the buffer: the 513th byte writes the first 512 out.
  open_channel("full.dat", 2, Mode::output);
  EXPECT_EQ(error_of([] { write_text(2, std::string(513, 'x')); }), 61);
  EXPECT_FALSE(channel_mode(2));
  close_all();
}

}  // namespace
}  // namespace console
