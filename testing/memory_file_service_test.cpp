#include "testing/memory_file_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_service.h"
#include "testing/scratch_folder.h"

namespace test_support {
namespace {

namespace fs = std::filesystem;
using platform::FileService;

// What a test of the journal relies on the memory service to do as the host's does: each step
// run on both, what each answered written down, the two transcripts compared.
std::string transcript(FileService& files, const fs::path& top) {
  std::string said;
  auto note = [&](const std::string& what, const platform::Status& status) {
    said += what + ": " + (status.ok() ? "done" : "refused " + std::to_string(int(status.refusal()))) + "\n";
  };
  auto contents = [&](const std::string& name) {
    auto read = files.read_file(top / name);
    said += name + " holds " + (read.ok() ? "\"" + read.value + "\"" : "nothing") + "\n";
  };
  auto listing = [&](const fs::path& folder) {
    auto names = files.list_folder(folder);
    std::sort(names.value.begin(), names.value.end());
    said += "listed";
    for (const std::string& name : names.value) said += " " + name;
    said += names.ok() ? "\n" : " (refused)\n";
  };

  note("a new folder", files.make_new_folder(top / "run").status);
  said += std::string("again: ") + (files.make_new_folder(top / "run").value ? "made" : "there") + "\n";
  note("own folders", files.make_own_folder(top / "state/journal"));
  note("replace", files.replace_file(top / "run/a", "first"));
  note("replace again", files.replace_file(top / "run/a", "second"));
  contents("run/a");
  auto part = files.read_file(top / "run/a", 2, 3);
  said += "part " + part.value + "\n";
  note("keep", files.keep_file(top / "run/a", top / "run/kept"));
  note("replace the original", files.replace_file(top / "run/a", "third"));
  contents("run/kept");
  note("put back", files.put_back_file(top / "run/kept", top / "run/a"));
  contents("run/a");
  said += std::string("kept after: ") + (files.lstat(top / "run/kept").ok() ? "there" : "gone") + "\n";
  note("cut", files.cut_file(top / "run/a", 3, "-tail"));
  contents("run/a");

  auto opened = files.open_to_read(top / "run/a");
  note("open to read", opened.status);
  note("write then rename", files.write_then_rename(top / "run/a.new", top / "run/a", [](const auto& sink) {
    return sink("new ") && sink("pieces");
  }));
  contents("run/a");
  said += "opened before: " + opened.value->read_at(2, 100).value + ", " +
          std::to_string(opened.value->stamp().size) + " bytes\n";
  note("a write refused", files.write_then_rename(top / "run/a.new", top / "run/a",
                                                  [](const auto& sink) { return sink("half") && false; }));
  contents("run/a");
  said += std::string("new file after: ") + (files.lstat(top / "run/a.new").ok() ? "there" : "gone") + "\n";
  note("open a folder to read", files.open_to_read(top / "run").status);
  note("open a missing file to read", files.open_to_read(top / "run/none").status);
  auto lock = files.lock_file(top / "run/a.lock");
  note("lock", lock.status);
  said +=
      std::string("lock file: ") + (platform::is_file(files, top / "run/a.lock") ? "there" : "gone") + "\n";
  note("lock in a missing folder", files.lock_file(top / "none/a.lock").status);

  auto appended = files.open_append(top / "run/steps", FileService::Start::keep, 0600);
  note("open to append", appended.status);
  note("append", appended.value->append("one\n"));
  note("append later", appended.value->append("two\n", platform::AppendFile::Flush::with_next));
  auto emptied = files.open_append(top / "run/steps", FileService::Start::empty, 0600);
  note("open emptied", emptied.status);
  note("append", emptied.value->append("three\n"));
  contents("run/steps");

  std::string chunks;
  auto read = files.read_chunks(top / "run/steps", 4, [&](std::string_view chunk) {
    chunks += chunk;
    return true;
  });
  said += "chunks to 4: \"" + chunks + "\", " + std::to_string(read.value) + " bytes\n";
  note("chunks of a folder",
       files.read_chunks(top / "run", 10, [](std::string_view) { return true; }).status);

  note("rename", files.rename_file(top / "run/steps", top / "run/moved"));
  listing(top / "run");
  listing(top / "missing");
  note("remove", files.remove_file(top / "run/moved"));
  note("remove a missing file", files.remove_file(top / "run/moved"));
  note("stat of a missing file", files.stat(top / "run/moved").status);
  note("stat in a missing folder", files.stat(top / "nowhere/file").status);
  note("read of a missing file", files.read_file(top / "run/moved").status);
  said += std::string("run is a folder: ") + (platform::is_folder(files, top / "run") ? "yes" : "no") +
          ", a is a file: " + (platform::is_file(files, top / "run/a") ? "yes" : "no") + "\n";
  note("remove the tree", files.remove_tree(top / "run"));
  listing(top);
  return said;
}

TEST(MemoryFileService, AnswersAsTheHostsDoes) {
  ScratchFolder scratch;
  MemoryFileService memory;
  memory.make_folders("/scratch");
  const std::string host = transcript(platform::host_file_service(), scratch.path());
  EXPECT_EQ(transcript(memory, "/scratch"), host);
  // The transcript says what it should, not only the same on both.
  EXPECT_NE(host.find("run/kept holds \"second\"\nput back: done\nrun/a holds \"second\"\nkept after: gone"),
            std::string::npos)
      << host;
  EXPECT_NE(host.find("run/steps holds \"three\n\""), std::string::npos) << host;
  EXPECT_NE(host.find("run/a holds \"new pieces\"\nopened before: c-tail, 8 bytes\na write refused: refused"),
            std::string::npos)
      << host;
}

}  // namespace
}  // namespace test_support
