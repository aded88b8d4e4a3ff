#pragma once
// One dbftool command at work: a workspace that opens tables shared and
// read-only unless the command writes, and the commands by what they do.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/file_system.h"
#include "platform/runtime/settings.h"
#include "platform/table/expr/expression.h"
#include "platform/table/ntx/ntx_index.h"
#include "platform/table/workspace.h"
#include "programs/dbftool/dbftool_request.h"

namespace pos::dbftool {

class Tool {
 public:
  explicit Tool(std::string command);

  // --- finding and opening what a command names (dbftool_tool.cpp)
  void openTable(const std::string& table);
  std::string tablePath(const std::string& table);
  std::string indexPath(const std::string& ntx);
  std::unique_ptr<File> openFile(const std::string& path, OpenAccess access);
  // A folder given where a table or an index belongs: what to name instead.
  void refuseFolder(const std::string& name) const;
  // A name without extension: the table, or else the index of that name.
  bool isIndexName(const std::string& name) const;
  int firstByte(const std::string& table);
  // The key expression in an index's header.
  static Expression keyExpression(const NtxHeaderInfo& hdr, const std::string& path);
  // Said before an index is opened on the open table: one made for another
  // table is no damage, and rebuilding it would be the wrong advice.
  std::optional<std::string> otherTablesIndex(const std::string& ntx);
  static int saidOther(const std::string& what);
  // An index made for another table: its key cannot be worked out on the
  // open table's records, or comes out at another length. Not damage.
  std::optional<std::string> keyDoesNotFit(const std::string& ntx, const Expression& expr,
                                           const NtxHeaderInfo& hdr);

  // --- looking: info, dump, seek (dbftool_looking.cpp)
  // The stored text of each field of the current record.
  std::vector<std::string> storedFields();
  void header(Format fmt);
  // One record: TSV (record number, '*' when deleted, each field's stored
  // text), CSV (the same, RFC 4180) or a JSON object.
  void record(Format fmt, const Request& rq, bool first = false);
  // Index files of the table's folder that fit it: "NAME.ntx (EXPR)".
  std::vector<std::string> fittingIndexes(const std::string& tablePath, const Request& rq);
  int tableInfo(const std::string& table, const Request& rq);
  int indexInfo(const std::string& ntx, const Request& rq);
  int dump(const std::string& table, const Request& rq);
  int seek(const std::string& table, const std::string& index, const std::string& key,
           const Request& rq);

  // --- checking and mending: check, doctor, reindex (dbftool_mending.cpp)
  int check(const std::string& table, const std::string& ntx, const Request& rq);
  int doctor(const std::string& dir, const Request& rq);
  int reindex(const std::string& dir, const std::vector<std::string>& tables, const Request& rq);

  // --- writing: index, mark and unmark, the demo shop (dbftool_writing.cpp)
  int index(const std::string& table, const std::string& expr, const std::string& out,
            bool force);
  int mark(const std::string& table, bool on);
  int demo(const Request& rq);

  // --- changing records from a CSV file (dbftool_update.cpp)
  int update(const std::string& table, const Request& rq);

 private:
  std::string command_;
  Settings settings_;
  ThrowingHandler errors_;
  SteadyClock clock_;
  Workspace ws_;
};

}  // namespace pos::dbftool
