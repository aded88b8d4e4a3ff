#pragma once
// Splits expression text into tokens. Words between dots (.AND., .T.) and
// names ignore letter case; texts keep their bytes exactly.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pos::expr {

enum class Tok : uint8_t {
  End,
  Number,
  Text,
  Logical,
  Name,
  LParen,
  RParen,
  Comma,
  Arrow,  // ->
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
  Eq,       // =
  ExactEq,  // ==
  Ne,       // <> != #
  Lt,
  Le,
  Gt,
  Ge,
  Dollar,
  And,
  Or,
  Not,  // .NOT. or !
};

struct Token {
  Tok kind = Tok::End;
  size_t pos = 0;
  std::string_view text;  // as written; for Text the bytes between the delimiters
  double number = 0;
  bool logical = false;
};

class Lexer {
 public:
  explicit Lexer(std::string_view src) : src_(src) {}
  // The next token; Tok::End at the end. Syntax errors are thrown.
  Token next();

 private:
  Token dotted(size_t start);
  Token numberAt(size_t start);
  std::string_view src_;
  size_t at_ = 0;
};

bool isNameStart(char c);
bool isNameChar(char c);

}  // namespace pos::expr
