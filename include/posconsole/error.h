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
  bool canRetry = false;    ///< the operation may be tried again (ErrorChoice::Retry)
  bool canDefault = false;  ///< the operation may go on without its result (ErrorChoice::Default)
  /// A table or index that is not sound: the user needs to mend the file.
  bool damagedFile = false;
  ErrorKind kind = ErrorKind::Other;  ///< for a caller that answers some failures itself
  /// The calling routines, innermost first, noted by the innermost routine an
  /// error left; empty while the error is still where it happened.
  std::vector<std::string> callChain;

  /// The error for a damaged file; the description names the file.
  static Error damaged(std::string desc, std::string op, std::string file);

  /// An error of kind Other: `desc` for the user, the operation, the file or
  /// alias, and whether a retry or a default is allowed.
  Error(std::string desc, std::string op = {}, std::string subj = {}, bool retry = false,
        bool dflt = false);
  /// Sets the kind and returns the error, as in `throw Error(...).as(kind)`.
  Error& as(ErrorKind k) {
    kind = k;
    return *this;
  }
};

/// What an ErrorHandler decided about an error:
/// - `Quit`: give up the operation (its caller throws the error on; the
///   suite's alert box ends the program);
/// - `Retry`: do the failed operation again (only when Error::canRetry);
/// - `Default`: go on without the operation's result (only when
///   Error::canDefault).
enum class ErrorChoice { Quit, Retry, Default };

/// Decides what happens with an error nobody handled: the suite's alert box
/// asks the user; a program that takes errors itself has them thrown.
class ErrorHandler {
 public:
  /// A handler is used through the interface.
  virtual ~ErrorHandler() = default;
  /// Returns Retry or Default only when the error allows it; otherwise
  /// returns Quit or throws the error.
  virtual ErrorChoice decide(const Error& e) = 0;
};

/// The outcome of a call that can fail: ok, or the reason and the file.
class Status {
 public:
  /// A status that is ok.
  Status() = default;
  /// A failure of `kind` with its reason and, if any, the file it concerns.
  static Status failure(ErrorKind kind, std::string reason, std::string file = {}) {
    Status s;
    s.kind_ = kind;
    s.reason_ = std::move(reason);
    s.file_ = std::move(file);
    return s;
  }
  /// The failure an Error reports (a kind of None taken as Other).
  static Status of(const Error& e) {
    return failure(e.kind == ErrorKind::None ? ErrorKind::Other : e.kind, e.description, e.subject);
  }
  /// True when nothing failed.
  bool ok() const { return kind_ == ErrorKind::None; }
  /// The same as ok(), for `if (status)`.
  explicit operator bool() const { return ok(); }
  /// What kind of failure; ErrorKind::None when ok.
  ErrorKind kind() const { return kind_; }
  /// Why it failed, for the user; empty when ok.
  const std::string& reason() const { return reason_; }
  /// The file or alias the failure concerns; may be empty.
  const std::string& file() const { return file_; }
  /// One line: "FILE: reason", or the reason alone.
  std::string message() const { return file_.empty() ? reason_ : file_ + ": " + reason_; }

 private:
  ErrorKind kind_ = ErrorKind::None;
  std::string reason_, file_;
};

/// A value or the Status of why there is none.
/// @tparam T the value's type
template <class T>
class Result {
 public:
  /// A result that holds `v`.
  Result(T v) : value_(std::move(v)) {}
  /// A failed result; `s` says why.
  Result(Status s) : status_(std::move(s)) {}
  /// True when the result holds a value.
  bool ok() const { return value_.has_value(); }
  /// The same as ok(), for `if (result)`.
  explicit operator bool() const { return ok(); }
  /// Why there is no value; ok when there is one.
  const Status& status() const { return status_; }
  /// The value; a failed result throws its Error.
  T& value() {
    check();
    return *value_;
  }
  /// The value; a failed result throws its Error.
  const T& value() const {
    check();
    return *value_;
  }
  /// The value, as value() (a failed result throws).
  T& operator*() { return value(); }
  /// The value's members, as value() (a failed result throws).
  T* operator->() { return &value(); }
  /// The value, as value() (a failed result throws).
  const T& operator*() const { return value(); }
  /// The value's members, as value() (a failed result throws).
  const T* operator->() const { return &value(); }

 private:
  void check() const {
    if (!value_) throw Error(status_.reason(), "result", status_.file()).as(status_.kind());
  }
  std::optional<T> value_;
  Status status_;
};

/// Runs op and returns its failure, if any, as a Status.
/// Exceptions other than pos::Error pass through.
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
