#include "tollsum/cost_list.h"

#include "console/channels.h"
#include "console/failure.h"
#include "console/field_reading.h"
#include "console/number_syntax.h"
#include "console/printer.h"

namespace tollsum {

using namespace console;

namespace {
constexpr int work_file_channel = 1;
constexpr int cost_file_channel = 2;
}  // namespace

Text work_line_item(const Text& line) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  return trim_right(line.substr(start));
}

float cost_of(const Text& item) {
  // The cost is the line's last item, however long its number text is: reading only the last
  // three characters would turn 1000 into 0 and 12.5 into 2.5.
  std::size_t last_blank = item.find_last_of(' ');
  Text cost_text = last_blank == Text::npos ? item : item.substr(last_blank + 1);
  SingleRead cost = to_single(text_to_number(cost_text));
  if (cost.error != NumberError::none) fail_about(error::overflow, "work-file line " + item);
  return cost.value;
}

void build_cost_list() {
  clear_screen();
  locate(10, 35);
  print_item("TOLLSUM", Separator::end);
  print_item("", Separator::end);
  open_channel("C:\\TEMP\\WORKFILE.DAT", work_file_channel, Mode::input);
  // The cost file is rebuilt from the work file with nothing else done in between: large blocks.
  open_channel("C:\\TEMP\\COSTFILE.DAT", cost_file_channel, Mode::output, WriteBlocks::large);
  Text line;
  while (!at_end(work_file_channel)) {
    // The whole line is one item, so a destination typed with a comma in it cannot split one
    // work-file line into two cost-file lines. A work file edited on another system may end its
    // lines with line feeds alone.
    bool ended = read_line(work_file_channel, line, LineEnd::any);
    Text item = work_line_item(line);
    // Blanks after the last line end are no line: reading an item there finds the end of the file.
    if (!ended && item.empty()) fail_about(error::input_past_end, "C:\\TEMP\\WORKFILE.DAT");
    // The cost is read before anything of its line is written, so a refused one leaves whole
    // lines only in the cost file.
    float cost = cost_of(item);
    print_item(cost_file_channel, left(item, 12), Separator::zone);
    print_item(cost_file_channel, cost, Separator::end);
  }
  close_all();
}

}  // namespace tollsum
