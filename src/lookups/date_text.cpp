/*
 * Gives a date text whose fixed character positions keep their meaning.
 */
#include "lookups/date_text.h"

namespace pos {

std::string dateText(const Context& ctx, Date d) {
  const std::string& format = ctx.settings.dateFormat;
  return formatDate(d, format.size() == 10 ? std::string_view(format) : "dd-mm-yyyy");
}

}  // namespace pos
