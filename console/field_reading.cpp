// read_field and read_line: the byte rules that cut an input channel's data into fields and lines.
#include "console/field_reading.h"

#include "console/channels.h"
#include "console/failure.h"
#include "console/number_syntax.h"
#include "console/stop.h"
#include "console/text_item.h"

namespace console {

namespace {

constexpr int end_of_data = -1;

enum class Target { text, number };

// The channel for one read: 52 when it is not open, 62 when it is open for writing.
void select_channel(int channel) {
  auto mode = channel_mode(channel);
  if (!mode) fail(error::bad_file_name_or_number);
  if (*mode != Mode::input) fail(error::input_past_end);
}

// Keeps a field or line within what a text may hold.
void collect(Text& collected, int byte, std::size_t limit) {
  if (collected.size() >= limit) fail(error::out_of_string_space);
  collected += static_cast<char>(byte);
}

void append_run(Text& collected, std::string_view run) {
  if (collected.size() + run.size() > max_text_length) fail(error::out_of_string_space);
  collected += run;
}

// After a field that did not end at a comma or a carriage return: spaces, then a comma, or a
// carriage return with one line feed after it; anything else begins the next field.
void finish_field(int channel) {
  int byte;
  do {
    byte = read_byte(channel);
  } while (byte == ' ');
  if (byte == '\r') {
    if (read_byte(channel) != '\n') unread_byte(channel);
  } else if (byte != ',' && byte != end_of_data) {
    unread_byte(channel);
  }
}

// A carriage return ends a field or a line and takes one line feed after it with it.
void after_carriage_return(int channel) {
  int byte = read_byte(channel);
  if (byte != '\n' && byte != end_of_data) unread_byte(channel);
}

// The characters of the next field, by the rules of its target; the field end consumed.
Text collect_field(int channel, Target target) {
  select_channel(channel);
  int byte;
  do {
    byte = read_byte(channel);
  } while (byte == ' ');
  if (byte == end_of_data) fail(error::input_past_end);

  Text collected;
  // The opening quote is kept, so that the text-item rule sees a quoted item.
  const std::size_t limit = max_text_length + 1;

  if (target == Target::text && byte == '"') {
    collected += '"';
    while ((byte = read_byte(channel)) != end_of_data && byte != '"') {
      if (byte != 0) collect(collected, byte, limit);
    }
    finish_field(channel);
    return collected;
  }

  bool after_line_feed = false;
  for (; byte != end_of_data; byte = read_byte(channel)) {
    if (byte == 0) continue;
    if (byte == ',') return collected;
    if (byte == ' ' && target == Target::number) {
      finish_field(channel);
      return collected;
    }
    if (byte == '\r') {
      if (!after_line_feed) {
        after_carriage_return(channel);
        return collected;
      }
      after_line_feed = false;  // a carriage return after line feeds is dropped
      continue;
    }
    if (byte == '\n') {
      after_line_feed = true;
      if (target == Target::number) collect(collected, byte, limit);
      continue;
    }
    after_line_feed = false;
    collect(collected, byte, limit);
  }
  return collected;
}

}  // namespace

void read_field(int channel, Text& target) {
  answer_stop();
  Text collected = collect_field(channel, Target::text);
  Text value = read_text_item(collected).value;
  if (value.size() > max_text_length) fail(error::out_of_string_space);
  target = std::move(value);
}

void read_field(int channel, float& target) {
  answer_stop();
  Text collected = collect_field(channel, Target::number);
  NumberRead number = read_number(collected);
  fail_on(number.error);
  SingleRead single = to_single(number.value);
  fail_on(single.error);
  target = single.value;
}

bool read_line(int channel, Text& target, LineEnd line_end) {
  answer_stop();
  select_channel(channel);
  if (buffered_bytes(channel).empty()) {
    if (read_byte(channel) == end_of_data) fail(error::input_past_end);
    unread_byte(channel);
  }
  const bool line_feed_ends = line_end == LineEnd::any;

  // The line is taken a buffer's run at a time: plain bytes are copied in runs, and only
  // a NUL, a line feed and a carriage return need a look of their own.
  Text collected;
  bool after_line_feed = false;
  for (;;) {
    std::string_view run = buffered_bytes(channel);
    if (run.empty()) {
      if (read_byte(channel) == end_of_data) break;
      unread_byte(channel);  // the buffer is filled again
      continue;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < run.size(); ++i) {
      char c = run[i];
      if (c != 0 && c != '\r' && c != '\n') {
        after_line_feed = false;
        continue;
      }
      if ((c == '\r' && !after_line_feed) || (c == '\n' && line_feed_ends)) {
        append_run(collected, run.substr(start, i - start));
        consume_buffered(channel, i + 1);
        if (c == '\r') after_carriage_return(channel);
        target = std::move(collected);
        return true;
      }
      if (c == 0) {
        append_run(collected, run.substr(start, i - start));
        start = i + 1;
      } else {
        after_line_feed = c == '\n';
      }
    }
    append_run(collected, run.substr(start));
    consume_buffered(channel, run.size());
  }
  target = std::move(collected);
  return false;
}

}  // namespace console
