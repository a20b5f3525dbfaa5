#include "console/ask.h"

#include <optional>
#include <vector>

#include "console/console_io.h"
#include "console/failure.h"
#include "console/key_bytes.h"
#include "console/number_syntax.h"
#include "console/printer.h"
#include "console/program.h"
#include "console/reply_editor.h"
#include "console/reply_observer.h"
#include "console/stop.h"
#include "console/text_item.h"

namespace console {

namespace {

constexpr const char* reply_file_rule =
    "Input ended inside a reply that holds line feeds: a reply ends with a carriage return, "
    "a line feed is ignored; mend the file with: sed -i 's/$/\\r/' FILE";

using platform::Key;
using platform::KeyKind;

// The outcome of checking a reply: the held values, or why it was refused.
struct Check {
  bool accepted = false;
  std::string_view message;  // "Overflow" or "Type mismatch" for an error inside an item
  std::vector<std::variant<Text, float>> held;
};

std::string_view message_of(NumberError error) { return error_message(error_number(error)); }

std::size_t skip_blanks(std::string_view reply, std::size_t at) {
  while (at < reply.size() && (reply[at] == ' ' || reply[at] == '\t')) ++at;
  return at;
}

Check check_reply(std::string_view reply, std::initializer_list<Target> targets) {
  Check check;
  std::size_t at = 0;
  std::size_t left = targets.size();
  for (const Target& target : targets) {
    if (std::holds_alternative<Text*>(target)) {
      TextItemRead item = read_text_item(reply, at);
      check.held.emplace_back(std::move(item.value));
      at = item.end;
    } else {
      NumberRead number = read_number(reply, at);
      if (number.error != NumberError::none) {
        check.message = message_of(number.error);
        return check;
      }
      SingleRead single = to_single(number.value);
      if (single.error != NumberError::none) {
        check.message = message_of(single.error);
        return check;
      }
      check.held.emplace_back(single.value);
      at = number.end;
    }
    at = skip_blanks(reply, at);
    if (--left > 0) {
      if (at >= reply.size() || reply[at] != ',') return check;
      ++at;
    } else if (at != reply.size()) {
      return check;
    }
  }
  check.accepted = true;
  return check;
}

// The next key: from the terminal when both ends are one, otherwise a byte of standard input.
Key next_key(bool insert_mode) {
  platform::Terminal* t = terminal();
  if (t) show_screen(insert_mode ? platform::CursorShape::block : platform::CursorShape::underline);
  if (t && stdin_is_terminal()) return t->read_key();
  std::optional<unsigned char> byte = read_stdin_byte();
  if (!byte) {
    answer_stop();
    return Key{KeyKind::end_of_input, 0, 0};
  }
  Key key = key_of_byte(*byte);
  // A terminal on standard input without ours on standard output delivers whole lines in its
  // own line mode, each ended by a line feed: there the line feed ends the reply.
  if (key.kind == KeyKind::line_feed && stdin_is_terminal()) key.kind = KeyKind::enter;
  return key;
}

// Reads one reply line, echoed on the screen (or into a scratch screen when standard output is
// redirected; the finished reply then goes to standard output as it stands).
Text read_reply() {
  const bool on_screen = stdout_is_terminal();
  Screen scratch;
  if (!on_screen) scratch.move_to(1, stdout_print_column() % width + 1);
  Screen& echo = on_screen ? screen() : scratch;
  ReplyEditor editor(echo);
  // A line feed after the reply's first key: the one that follows the carriage return of the
  // reply before (CR LF) comes first, and is no sign of a file with line feeds alone.
  bool line_feed_in_reply = false;
  bool first_key = true;
  for (;;) {
    Key key = next_key(editor.insert_mode());
    if (key.kind == KeyKind::stop) throw OutsideStop{key.signal};
    if (key.kind == KeyKind::end_of_input) {
      // A reply file written with line feeds alone reads as one long reply: say why it ended.
      if (line_feed_in_reply) explain_after_run(reply_file_rule);
      fail(error::input_past_end);
    }
    if (key.kind == KeyKind::line_feed && !first_key) line_feed_in_reply = true;
    first_key = false;
    switch (editor.feed(key)) {
      case ReplyEditor::Step::editing: break;
      case ReplyEditor::Step::beep: beep(); break;
      case ReplyEditor::Step::enter:
        editor.place_after_reply();
        if (terminal_echoes_replies()) {
          // The terminal's own echo has shown the reply and ended its line: it is shown once.
          stdout_print_column() = 0;
        } else {
          if (!on_screen) screen_write(editor.reply());
          screen_line_end();
        }
        reply_entered(editor.reply());
        return editor.reply();
      case ReplyEditor::Step::break_key:
        editor.place_after_reply();
        if (platform::Terminal* t = terminal()) t->discard_typeahead();
        if (!on_screen) screen_write(editor.reply());
        screen_write("*Break*");
        show_screen();
        throw BreakStop{};
    }
  }
}

void store(const Check& check, std::initializer_list<Target> targets) {
  std::size_t i = 0;
  for (const Target& target : targets) {
    if (Text* const* text = std::get_if<Text*>(&target)) {
      **text = std::get<Text>(check.held[i]);
    } else {
      *std::get<float*>(target) = std::get<float>(check.held[i]);
    }
    ++i;
  }
}

}  // namespace

void ask(const Text& prompt, std::initializer_list<Target> targets) {
  for (;;) {
    if (!prompt.empty()) print_item(prompt, Separator::join);
    print_item(Text("? "), Separator::join);
    Text reply = read_reply();
    Check check = check_reply(reply, targets);
    if (check.accepted) {
      store(check, targets);
      return;
    }
    if (!check.message.empty()) {
      screen_line_end();
      screen_write(check.message);
    }
    screen_line_end();
    print_item(Text("Redo from start"), Separator::end);
  }
}

}  // namespace console
