#include "programs/kategori/kategori_errors.h"

#include <unistd.h>

#include <string_view>

#include "platform/os/file_system.h"

namespace pos {

namespace {

constexpr std::string_view kDenied = ": Permission denied";

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string inFolder(const std::string& name, const std::string& folder) {
  return name.find('/') == std::string::npos ? name + " in " + folder : name;
}

// The engine's own words: "File not found: NAME", "Cannot open NAME: WHY",
// "Cannot create index NAME: WHY", "Cannot open NAME: WHY (folder DIR)".
std::string said(const RtError& e, const std::string& folder, bool writes) {
  const std::string& d = e.description;
  const std::string& name = e.subject;
  if (startsWith(d, "File not found: ")) {
    // Beside the item master, a missing table is missing from the shop;
    // without it, the folder is likely not the shop's.
    const bool shopFolder = realFileSystem().resolve("MASTPOS.dbf").has_value();
    if (name.size() > 4 && name.ends_with(".dbf") && !shopFolder)
      return "no " + inFolder(name, folder) +
             ": run it in the shop's data folder, or give --shop DIR";
    if (name.size() > 4 && name.ends_with(".dbf"))
      return name + " is missing from the shop's folder " + folder +
             " (the job reads it beside MASTPOS.dbf)";
    return "no " + inFolder(name, folder) + ": the job reads it beside MASTPOS.dbf";
  }
  const size_t denied = d.find(kDenied);
  if (denied != std::string::npos) {
    const size_t folderAt = d.find("(folder ", denied);
    if (folderAt != std::string::npos)
      return "the folder " + d.substr(folderAt + 8, d.size() - folderAt - 9) +
             " may not be read by this user (permission denied)";
    if (e.operation == "create index")
      return "cannot write the index " + inFolder(name, folder) +
             ": permission denied (the job rebuilds it at every start)";
    if (startsWith(e.operation, "open")) {
      const auto path = realFileSystem().resolve(name);
      const bool readable = path && ::access(path->c_str(), R_OK) == 0;
      const char* refused = !readable ? "reading" : "writing";
      return "cannot open " + inFolder(name, folder) + " for " + refused +
             ": permission denied" + (writes && readable ? " (the job changes it; try --dry-run)" : "");
    }
  }
  return {};
}

}  // namespace

std::string kategoriErrorLine(const RtError& e, const std::string& folder, bool writes) {
  // A note the engine added (items already written) stays a line of its own.
  const size_t nl = e.description.find('\n');
  RtError first = e;
  std::string note;
  if (nl != std::string::npos) {
    first.description = e.description.substr(0, nl);
    note = e.description.substr(nl);
  }
  std::string line = said(first, folder, writes);
  if (line.empty()) {
    line = first.description;
    std::string what = first.operation;
    if (!first.subject.empty() && first.description.find(first.subject) == std::string::npos)
      what += (what.empty() ? "" : " ") + first.subject;
    if (!what.empty()) line += " (" + what + ")";
  }
  return "kategori: " + line + note + "\n";
}

std::string kategoriInUseLine(const std::string& message, const std::string& file) {
  std::string line = "kategori: " + message;
  if (!file.empty()) line += " (" + file + " is held exclusively by another program)";
  return line + "\n";
}

}  // namespace pos
