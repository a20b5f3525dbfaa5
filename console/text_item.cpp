/*
 * Cuts one item out of a text and reports the index where it ended, so a caller can continue from
 * there.
 */
#include "console/text_item.h"

namespace console {

TextItemRead read_text_item(std::string_view text, std::size_t start) {
  // A start past the end is pulled back to it, because substr throws on an index beyond the size.
  std::size_t i = start < text.size() ? start : text.size();
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  TextItemRead item;
  if (i < text.size() && text[i] == '"') {
    std::size_t close = text.find('"', i + 1);
    std::size_t stop = close == std::string_view::npos ? text.size() : close;
    item.value.assign(text.substr(i + 1, stop - i - 1));
    item.end = close == std::string_view::npos ? text.size() : close + 1;
    return item;
  }
  std::size_t comma = text.find(',', i);
  item.end = comma == std::string_view::npos ? text.size() : comma;
  std::size_t last = item.end;
  while (last > i && text[last - 1] == ' ') --last;
  item.value.assign(text.substr(i, last - i));
  return item;
}

}  // namespace console
