#include "programs/toko/toko_money.h"

#include "platform/value/picture.h"

namespace pos {

std::string tokoMoney(double amount) {
  // The price list's picture, wide enough for any amount the fields hold.
  std::string s = transform(Value(amount), "9,999,999,999,999,999");
  const auto first = s.find_first_not_of(' ');
  return first == std::string::npos ? "0" : s.substr(first);
}

}  // namespace pos
