// The text-item rule shared by ask and read_field.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/text.h"

namespace console {

struct TextItemRead {
  Text value;
  std::size_t end = 0;  // index after the item: at the comma that ended it, after a closing quote, or the end
};

// Leading spaces, tabs and line feeds skipped; a quoted item runs to the next quote (consumed);
// an unquoted one runs to the next comma or the end and loses its trailing spaces.
TextItemRead read_text_item(std::string_view text, std::size_t start = 0);

}  // namespace console
