#include "shell/archive_listing.h"

#include <cctype>
#include <charconv>

namespace shell {

namespace {

// The JSON that lsar writes, read as far as the listing needs: objects, arrays, strings, numbers
// and the three words. A value of another shape, or bytes after the end, make the whole unreadable.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  std::optional<std::vector<ArchiveMember>> listing() {
    std::optional<std::vector<ArchiveMember>> members;
    bool read = object([&](const std::string& key) {
      if (key != "lsarContents") return value();
      members.emplace();
      return array([&] {
        ArchiveMember member;
        bool read_member = object([&](const std::string& field) { return member_field(field, member); });
        members->push_back(std::move(member));
        return read_member;
      });
    });
    skip_blanks();
    if (!read || at_ != text_.size()) return std::nullopt;
    return members;
  }

 private:
  bool member_field(const std::string& field, ArchiveMember& member) {
    if (field == "XADFileName") return string(member.name);
    std::string number;
    if (field == "XADFileSize" || field == "XADIndex") {
      if (!number_text(number)) return false;
      if (field == "XADIndex") {
        member.index = number;
      } else {
        auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), member.size);
        if (error != std::errc() || end != number.data() + number.size()) return false;
      }
      return true;
    }
    // A flag is 1 or 0 (or a word); any of these set makes the member no ordinary file.
    bool not_a_file = field == "XADIsDirectory" || field == "XADIsLink" || field == "XADIsHardLink" ||
                      field == "XADIsCharacterDevice" || field == "XADIsBlockDevice" ||
                      field == "XADIsFIFO" || field == "XADIsResourceFork";
    if (not_a_file || field == "XADIsEncrypted") {
      skip_blanks();
      std::size_t start = at_;
      if (!value()) return false;
      std::string_view flag = text_.substr(start, at_ - start);
      bool set = flag != "0" && flag != "false";
      if (not_a_file && set) member.is_file = false;
      if (field == "XADIsDirectory" && set) member.is_folder = true;
      if (field == "XADIsEncrypted" && set) member.encrypted = true;
      return true;
    }
    return value();
  }

  void skip_blanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool take(char c) {
    skip_blanks();
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool next_is(char c) {
    skip_blanks();
    return at_ < text_.size() && text_[at_] == c;
  }

  template <class Field>
  bool object(Field&& field) {
    if (!take('{')) return false;
    if (take('}')) return true;
    do {
      std::string key;
      if (!string(key) || !take(':') || !field(key)) return false;
    } while (take(','));
    return take('}');
  }

  template <class Element>
  bool array(Element&& element) {
    if (!take('[')) return false;
    if (take(']')) return true;
    do {
      if (!element()) return false;
    } while (take(','));
    return take(']');
  }

  bool value() {
    // lsar nests a few levels deep; far deeper is no listing of lsar's, and would only use up the stack.
    if (next_is('{') || next_is('[')) {
      if (depth_ == most_depth) return false;
      ++depth_;
      bool read =
          next_is('{') ? object([&](const std::string&) { return value(); }) : array([&] { return value(); });
      --depth_;
      return read;
    }
    if (next_is('"')) {
      std::string ignored;
      return string(ignored);
    }
    for (std::string_view word : {"true", "false", "null"}) {
      if (text_.substr(at_).starts_with(word)) {
        at_ += word.size();
        return true;
      }
    }
    std::string ignored;
    return number_text(ignored);
  }

  bool number_text(std::string& out) {
    skip_blanks();
    std::size_t start = at_;
    while (at_ < text_.size() &&
           (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '-' || text_[at_] == '+' ||
            text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E'))
      ++at_;
    out.assign(text_.substr(start, at_ - start));
    return at_ > start;
  }

  static void put_utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool hex4(unsigned& code) {
    if (at_ + 4 > text_.size()) return false;
    auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
    if (error != std::errc() || end != text_.data() + at_ + 4) return false;
    at_ += 4;
    return true;
  }

  bool string(std::string& out) {
    if (!take('"')) return false;
    out.clear();
    while (at_ < text_.size()) {
      char c = text_[at_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return false;
      char escaped = text_[at_++];
      switch (escaped) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          unsigned code = 0;
          if (!hex4(code)) return false;
          // A pair of surrogates is one character.
          if (code >= 0xD800 && code < 0xDC00 && text_.substr(at_).starts_with("\\u")) {
            at_ += 2;
            unsigned low = 0;
            if (!hex4(low)) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          put_utf8(out, code);
          break;
        }
        default: out += escaped;  // \" \\ \/
      }
    }
    return false;
  }

  static constexpr int most_depth = 64;
  std::string_view text_;
  std::size_t at_ = 0;
  int depth_ = 0;
};

// A name in C quotes as tar writes it with --quoting-style=c, from `at`; nothing for another shape.
std::optional<std::string> c_quoted(std::string_view line, std::size_t& at) {
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  std::string name;
  for (++at; at < line.size(); ++at) {
    char c = line[at];
    if (c == '"') {
      ++at;
      return name;
    }
    if (c != '\\') {
      name += c;
      continue;
    }
    if (++at >= line.size()) return std::nullopt;
    char escaped = line[at];
    if (escaped >= '0' && escaped <= '7') {
      int code = 0;
      for (int digits = 0; digits < 3 && at < line.size() && line[at] >= '0' && line[at] <= '7'; ++digits)
        code = code * 8 + (line[at++] - '0');
      --at;
      name += static_cast<char>(code);
      continue;
    }
    switch (escaped) {
      case 'n': name += '\n'; break;
      case 't': name += '\t'; break;
      case 'r': name += '\r'; break;
      case 'a': name += '\a'; break;
      case 'b': name += '\b'; break;
      case 'f': name += '\f'; break;
      case 'v': name += '\v'; break;
      default: name += escaped;  // \" \\ and the like
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<ArchiveMember>> parse_lsar_listing(std::string_view json) {
  return JsonReader(json).listing();
}

std::optional<std::vector<ArchiveMember>> parse_tar_listing(std::string_view listing) {
  std::vector<ArchiveMember> members;
  while (!listing.empty()) {
    std::size_t end = listing.find('\n');
    std::string_view line = listing.substr(0, end);
    listing.remove_prefix(end == std::string_view::npos ? listing.size() : end + 1);
    if (line.empty()) continue;
    // MODE OWNER SIZE DATE TIME "NAME" [-> "TARGET" | link to "TARGET"]
    std::size_t at = 0;
    std::string_view fields[5];
    for (std::string_view& field : fields) {
      while (at < line.size() && line[at] == ' ') ++at;
      std::size_t start = at;
      while (at < line.size() && line[at] != ' ') ++at;
      field = line.substr(start, at - start);
    }
    while (at < line.size() && line[at] == ' ') ++at;
    std::optional<std::string> name = c_quoted(line, at);
    if (!name || fields[0].empty()) return std::nullopt;
    ArchiveMember member;
    member.name = std::move(*name);
    member.is_file = fields[0][0] == '-';
    member.is_folder = fields[0][0] == 'd';
    std::string_view size = fields[2];
    if (member.is_file) {
      auto [size_end, error] = std::from_chars(size.data(), size.data() + size.size(), member.size);
      if (error != std::errc() || size_end != size.data() + size.size()) return std::nullopt;
    }
    members.push_back(std::move(member));
  }
  return members;
}

}  // namespace shell
