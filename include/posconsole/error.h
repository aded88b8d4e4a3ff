#pragma once
/// @file
/// Errors as the caller sees them. Every failure of the toolkit is a
/// pos::Error (the one exception type the library throws); the calls that
/// return a Status or a Result instead catch it and hand it back.
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pos {

/// What kind of failure an Error or a Status reports, for a caller that
/// answers some of them in its own way.
enum class ErrorKind {
  None,             ///< no failure (a Status that is ok)
  Other,            ///< anything not listed below
  MissingTable,     ///< the table file is not there
  MarkedTable,      ///< the table carries the suite's mark: another program keeps it
  TableInUse,       ///< another program holds the table in a mode that refuses ours
  DamagedFile,      ///< a table or index that is not sound
  UnknownField,     ///< the table has no field of that name
  UnknownOrder,     ///< the table has no index of that name open
  LockTimeout,      ///< a record, file or append lock not had in the time given
  UnknownRoutine,   ///< no routine of that name is registered
  WrongArgument,    ///< a value of another kind than the one asked for
  MissingVariable,  ///< a variable read that does not exist
  NoKey,            ///< a key was needed and none can come
};

/// The toolkit's exception: what went wrong, on what, and whether the
/// operation can be repeated or go on with a default.
struct Error : std::runtime_error {
  std::string description;  ///< what went wrong, for the user
  std::string operation;    ///< what was being done, e.g. "open", "seek", "write field"
  std::string subject;      ///< file or alias involved, may be empty
  bool canRetry = false;
  bool canDefault = false;
  /// A table or index that is not sound: the user needs to mend the file.
  bool damagedFile = false;
  ErrorKind kind = ErrorKind::Other;
  /// The calling routines, innermost first, noted by the innermost routine an
  /// error left; empty while the error is still where it happened.
  std::vector<std::string> callChain;

  /// The error for a damaged file; the description names the file.
  static Error damaged(std::string desc, std::string op, std::string file);

  Error(std::string desc, std::string op = {}, std::string subj = {}, bool retry = false,
        bool dflt = false);
  Error& as(ErrorKind k) {
    kind = k;
    return *this;
  }
};

enum class ErrorChoice { Quit, Retry, Default };

/// Decides what happens with an error nobody handled: the suite's alert box
/// asks the user; a program that takes errors itself has them thrown.
class ErrorHandler {
 public:
  virtual ~ErrorHandler() = default;
  /// Returns Retry or Default only when the error allows it; otherwise
  /// returns Quit or throws the error.
  virtual ErrorChoice decide(const Error& e) = 0;
};

/// The outcome of a call that can fail: ok, or the reason and the file.
class Status {
 public:
  Status() = default;
  static Status failure(ErrorKind kind, std::string reason, std::string file = {}) {
    Status s;
    s.kind_ = kind;
    s.reason_ = std::move(reason);
    s.file_ = std::move(file);
    return s;
  }
  static Status of(const Error& e) {
    return failure(e.kind == ErrorKind::None ? ErrorKind::Other : e.kind, e.description, e.subject);
  }
  bool ok() const { return kind_ == ErrorKind::None; }
  explicit operator bool() const { return ok(); }
  ErrorKind kind() const { return kind_; }
  const std::string& reason() const { return reason_; }
  const std::string& file() const { return file_; }
  /// One line: "FILE: reason", or the reason alone.
  std::string message() const { return file_.empty() ? reason_ : file_ + ": " + reason_; }

 private:
  ErrorKind kind_ = ErrorKind::None;
  std::string reason_, file_;
};

/// A value or the Status of why there is none.
template <class T>
class Result {
 public:
  Result(T v) : value_(std::move(v)) {}
  Result(Status s) : status_(std::move(s)) {}
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Status& status() const { return status_; }
  /// The value; a failed result throws its Error.
  T& value() {
    check();
    return *value_;
  }
  const T& value() const {
    check();
    return *value_;
  }
  T& operator*() { return value(); }
  T* operator->() { return &value(); }
  const T& operator*() const { return value(); }
  const T* operator->() const { return &value(); }

 private:
  void check() const {
    if (!value_) throw Error(status_.reason(), "result", status_.file()).as(status_.kind());
  }
  std::optional<T> value_;
  Status status_;
};

/// Runs op and returns its failure, if any, as a Status.
template <class Op>
Status statusOf(Op&& op) {
  try {
    std::forward<Op>(op)();
    return {};
  } catch (const Error& e) {
    return Status::of(e);
  }
}

}  // namespace pos
