#pragma once
// The bottom row of a screen while a program waits long for a record lock:
// which record of which table another program holds and for how long. The
// row and the cursor are put back as they were once the wait ends.
#include <string>

#include "platform/screen/screen.h"

namespace pos {

class WaitNotice {
 public:
  explicit WaitNotice(Screen& screen) : screen_(screen) {}
  // Shows `text` on the bottom row; an empty text puts the row back.
  void operator()(const std::string& text);

 private:
  Screen& screen_;
  std::string saved_;  // the row as it was, while the notice stands
};

}  // namespace pos
