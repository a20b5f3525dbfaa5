// A FileService that hands every call to another one and stops the program before the Nth change
// of the files (counted from 1), as a kill at that point would leave them: by default the call
// throws Crash and changes nothing; a test build of a program may end the process there instead.
// Reads pass as they are.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_service.h"

namespace test_support {

class CrashingFileService final : public platform::FileService {
 public:
  using path = std::filesystem::path;
  using Status = platform::Status;
  struct Crash {};

  CrashingFileService(
      platform::FileService& target, int crash_at_change, std::function<void()> crash = [] { throw Crash{}; })
      : target_(target), crash_at_(crash_at_change), crash_(std::move(crash)) {}

  // The changes made (or, the last one, tried).
  int changes() const { return changes_; }
  bool crashed() const { return crash_at_ > 0 && changes_ >= crash_at_; }

  platform::Result<platform::HostEntry> stat(const path& file) override { return target_.stat(file); }
  platform::Result<platform::HostEntry> lstat(const path& file) override { return target_.lstat(file); }
  bool is_standard_input(const path& file) override { return target_.is_standard_input(file); }
  platform::Result<std::vector<std::string>> list_folder(const path& folder) override {
    return target_.list_folder(folder);
  }
  Status list_entries(const path& folder,
                      const std::function<bool(const platform::FolderEntry&)>& take) override {
    return target_.list_entries(folder, take);
  }
  timespec now() override { return target_.now(); }
  platform::Result<std::string> read_file(const path& file, std::uint64_t from,
                                          std::uint64_t count) override {
    return target_.read_file(file, from, count);
  }
  platform::Result<std::uint64_t> read_chunks(const path& file, std::uint64_t limit,
                                              const std::function<bool(std::string_view)>& chunk,
                                              Links links) override {
    return target_.read_chunks(file, limit, chunk, links);
  }
  platform::Result<std::unique_ptr<platform::ReadableFile>> open_to_read(const path& file) override {
    return target_.open_to_read(file);
  }
  // The DOS file services' files: their making and deleting are changes, their writes are not
  // counted (no test kills a run inside a DOS write).
  platform::Result<std::unique_ptr<platform::OpenFile>> open_file(const path& file,
                                                                  platform::Access access) override {
    return target_.open_file(file, access);
  }
  platform::Result<std::int64_t> open_file_size(const path& file) override {
    return target_.open_file_size(file);
  }
  platform::Result<std::unique_ptr<platform::OpenFile>> create_file(const path& file,
                                                                    bool new_entry) override {
    change();
    return target_.create_file(file, new_entry);
  }
  Status delete_file(const path& file) override {
    change();
    return target_.delete_file(file);
  }
  platform::Result<std::uint64_t> free_space(const path& file) override { return target_.free_space(file); }
  platform::Result<std::unique_ptr<platform::AppendFile>> open_append(const path& file, Start start,
                                                                      unsigned permissions) override {
    change();
    auto opened = target_.open_append(file, start, permissions);
    if (opened.ok()) opened.value = std::make_unique<Appending>(*this, std::move(opened.value));
    return opened;
  }
  Status replace_file(const path& file, std::string_view bytes) override {
    change();
    return target_.replace_file(file, bytes);
  }
  // The new file made, each piece written and the rename are a change each: a kill between them
  // leaves the new file as far as it was written, and `file` as it was.
  Status write_then_rename(const path& temporary, const path& file,
                           const std::function<bool(const PieceSink&)>& write) override {
    change();
    return target_.write_then_rename(temporary, file, [&](const PieceSink& sink) {
      const bool whole = write([&](std::string_view piece) {
        change();
        return sink(piece);
      });
      if (whole) change();
      return whole;
    });
  }
  Status keep_file(const path& original, const path& kept) override {
    change();
    return target_.keep_file(original, kept);
  }
  Status put_back_file(const path& kept, const path& original) override {
    change();
    return target_.put_back_file(kept, original);
  }
  Status rename_file(const path& from, const path& to) override {
    change();
    return target_.rename_file(from, to);
  }
  Status remove_file(const path& file) override {
    change();
    return target_.remove_file(file);
  }
  Status cut_file(const path& file, std::uint64_t length, std::string_view tail) override {
    change();
    return target_.cut_file(file, length, tail);
  }
  Status make_own_folder(const path& folder) override {
    change();
    return target_.make_own_folder(folder);
  }
  Status make_folder_and_parents(const path& folder) override {
    change();
    return target_.make_folder_and_parents(folder);
  }
  platform::Result<bool> make_new_folder(const path& folder) override {
    change();
    return target_.make_new_folder(folder);
  }
  Status remove_tree(const path& folder) override {
    change();
    return target_.remove_tree(folder);
  }
  platform::Result<path> resolved_path(const path& file) override { return target_.resolved_path(file); }
  platform::Result<path> working_directory() override { return target_.working_directory(); }
  std::unique_ptr<platform::FolderLock> lock_folder(const path& folder) override {
    return target_.lock_folder(folder);
  }
  platform::Result<std::unique_ptr<platform::FileLock>> lock_file(const path& file) override {
    return target_.lock_file(file);
  }

 private:
  class Appending final : public platform::AppendFile {
   public:
    Appending(CrashingFileService& files, std::unique_ptr<platform::AppendFile> file)
        : files_(files), file_(std::move(file)) {}
    Status append(std::string_view bytes, Flush flush) override {
      files_.change();
      return file_->append(bytes, flush);
    }

   private:
    CrashingFileService& files_;
    std::unique_ptr<platform::AppendFile> file_;
  };

  void change() {
    if (++changes_ == crash_at_) crash_();
  }

  platform::FileService& target_;
  int crash_at_;
  std::function<void()> crash_;
  int changes_ = 0;
};

}  // namespace test_support
