#include "lookups/yearly_backup.h"

namespace pos {

namespace {
constexpr char kCompanyFile[] = "pers.dbf";
}

BackupResult backupCompanyFile(FileSystem& fs, const std::string& year) {
  if (year.find_first_not_of(' ') == std::string::npos) return BackupResult::NoYear;
  if (fs.resolve(year + "/" + kCompanyFile)) return BackupResult::AlreadyThere;
  const auto source = fs.resolve(kCompanyFile);
  if (!source) return BackupResult::MissingSource;
  // A folder of the year in another letter case is the year's folder.
  std::string folder = fs.resolve(year).value_or(year);
  if (!fs.makeDirectory(folder)) return BackupResult::Failed;
  if (!fs.copyToNew(*source, folder + "/" + kCompanyFile)) return BackupResult::Failed;
  return BackupResult::Copied;
}

}  // namespace pos
