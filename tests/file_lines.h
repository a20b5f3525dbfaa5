// The lines that quilldock and tollsum write, built the way a reader of the files sees them:
// items padded to 14-column zones, a number as a blank (or "-"), its digits and a blank.
#pragma once

#include <string>

namespace tests {

inline std::string zone_padded(const std::string& text) {
  return text + std::string(14 - text.size() % 14, ' ');
}

inline std::string number_text(int value) { return (value < 0 ? "" : " ") + std::to_string(value) + " "; }

// A work-file line: name, destination, area number and cost.
inline std::string work_line(const std::string& name, const std::string& destination, int area, int cost) {
  return zone_padded(name) + zone_padded(destination) + zone_padded(number_text(area)) + number_text(cost) +
         "\r\n";
}

// A cost-file line: name and cost.
inline std::string cost_line(const std::string& name, int cost) {
  return zone_padded(name) + number_text(cost) + "\r\n";
}

}  // namespace tests
