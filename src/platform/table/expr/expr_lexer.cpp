/*
 * Turns expression text into tokens, one per call to next. next skips blanks, tabs and line
 * breaks, records where the token starts, and picks the kind by the first character. It hands
 * numbers to numberAt and words between dots to dotted. Token text is a view into the source, so
 * the source must outlive the tokens. A character that starts no token, an unclosed text or an
 * unknown dot word throws a syntax error that names the whole text.
 */
#include "platform/table/expr/expr_lexer.h"

#include <charconv>
#include <string>

#include "platform/table/expr/expr_error.h"

namespace pos::expr {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Folds only ASCII letters; every other byte is returned unchanged.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only word is folded, so upperWord must already be upper case.
bool equalsUpper(std::string_view word, std::string_view upperWord) {
  if (word.size() != upperWord.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (upper(word[i]) != upperWord[i]) return false;
  }
  return true;
}

}  // namespace

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }

Token Lexer::next() {
  while (at_ < src_.size() &&
         (src_[at_] == ' ' || src_[at_] == '\t' || src_[at_] == '\r' || src_[at_] == '\n')) {
    ++at_;
  }
  Token t;
  t.pos = at_;
  // At the end of the text, a default Token is returned with kind End and pos set to the text
  // length.
  if (at_ >= src_.size()) return t;

  const char c = src_[at_];
  auto single = [&](Tok kind, size_t len) {
    t.kind = kind;
    t.text = src_.substr(at_, len);
    at_ += len;
    return t;
  };
  // n is the lookahead character and is '\0' past the end; that matches no second character of a
  // two-character operator.
  const char n = at_ + 1 < src_.size() ? src_[at_ + 1] : '\0';

  if (isNameStart(c)) {
    size_t end = at_ + 1;
    while (end < src_.size() && isNameChar(src_[end])) ++end;
    return single(Tok::Name, end - at_);
  }
  // A point followed by a digit starts a number, as in ".5"; any other point must begin a dot
  // word.
  if (isDigit(c) || (c == '.' && isDigit(n))) return numberAt(at_);
  if (c == '.') return dotted(at_);
  if (c == '"' || c == '\'' || c == '[') {
    const char close = c == '[' ? ']' : c;
    // There are no escapes: the first matching closer ends the text, so [say "hi"] gives say "hi"
    // and a quote inside needs a different delimiter.
    const size_t end = src_.find(close, at_ + 1);
    if (end == std::string_view::npos) syntaxError(src_, "unterminated text");
    t.kind = Tok::Text;
    t.text = src_.substr(at_ + 1, end - at_ - 1);
    at_ = end + 1;
    return t;
  }
  switch (c) {
    case '(':
      return single(Tok::LParen, 1);
    case ')':
      return single(Tok::RParen, 1);
    case ',':
      return single(Tok::Comma, 1);
    case '+':
      return single(Tok::Plus, 1);
    case '-':
      // "->" is the alias arrow; "-" alone is minus.
      return n == '>' ? single(Tok::Arrow, 2) : single(Tok::Minus, 1);
    case '*':
      return single(Tok::Star, 1);
    case '/':
      return single(Tok::Slash, 1);
    case '%':
      return single(Tok::Percent, 1);
    case '$':
      return single(Tok::Dollar, 1);
    case '#':
      return single(Tok::Ne, 1);
    case '=':
      return n == '=' ? single(Tok::ExactEq, 2) : single(Tok::Eq, 1);
    case '!':
      return n == '=' ? single(Tok::Ne, 2) : single(Tok::Not, 1);
    case '<':
      // "<>", "!=" and "#" all give Ne, while "!" alone gives Not.
      if (n == '>') return single(Tok::Ne, 2);
      return n == '=' ? single(Tok::Le, 2) : single(Tok::Lt, 1);
    case '>':
      return n == '=' ? single(Tok::Ge, 2) : single(Tok::Gt, 1);
    default:
      break;
  }
  std::string detail = "unexpected \"";
  detail.push_back(c);
  detail.push_back('"');
  syntaxError(src_, detail);
}

Token Lexer::numberAt(size_t start) {
  size_t end = start;
  while (end < src_.size() && isDigit(src_[end])) ++end;
  // A point belongs to the number only when a digit follows, so that
  // "N=1.AND.M=2" keeps its .AND.
  if (end + 1 < src_.size() && src_[end] == '.' && isDigit(src_[end + 1])) {
    ++end;
    while (end < src_.size() && isDigit(src_[end])) ++end;
  }
  Token t;
  t.kind = Tok::Number;
  t.pos = start;
  t.text = src_.substr(start, end - start);
  // from_chars does not take a leading point; ".5" is read as "0.5".
  std::string digits = t.text.front() == '.' ? "0" + std::string(t.text) : std::string(t.text);
  std::from_chars(digits.data(), digits.data() + digits.size(), t.number);
  at_ = end;
  return t;
}

Token Lexer::dotted(size_t start) {
  size_t end = start + 1;
  while (end < src_.size() && isNameStart(src_[end])) ++end;
  // Needs at least one letter and a closing point: ".", ".." and ".AND" all fail here.
  if (end >= src_.size() || src_[end] != '.' || end == start + 1) {
    syntaxError(src_, "unexpected \".\"");
  }
  const std::string_view word = src_.substr(start + 1, end - start - 1);
  Token t;
  t.pos = start;
  t.text = src_.substr(start, end + 1 - start);
  if (equalsUpper(word, "AND")) {
    t.kind = Tok::And;
  } else if (equalsUpper(word, "OR")) {
    t.kind = Tok::Or;
  } else if (equalsUpper(word, "NOT")) {
    t.kind = Tok::Not;
  } else if (equalsUpper(word, "T") || equalsUpper(word, "Y")) {
    t.kind = Tok::Logical;
    t.logical = true;
  } else if (equalsUpper(word, "F") || equalsUpper(word, "N")) {
    t.kind = Tok::Logical;
    t.logical = false;
  } else {
    syntaxError(src_, "unknown word \"" + std::string(t.text) + "\"");
  }
  at_ = end + 1;
  return t;
}

}  // namespace pos::expr
