#pragma once
// The company file's yearly copy: pers.dbf into a folder named after the
// year, once per year folder, through the file seam (no command shell).
#include <string>

#include "platform/os/file_system.h"

namespace pos {

enum class BackupResult {
  Copied,         // folder made when missing, copy in place
  AlreadyThere,   // the year's copy existed: nothing done
  NoYear,         // a blank year text (empty date): nothing done
  MissingSource,  // no pers.dbf in the current folder
  Failed,         // the folder could not be made or the copy failed or was
                  // refused (a year folder that is a symbolic link)
};

// `year` is the year text of the working date. Names are matched in any
// letter case. The copy goes to a new file of its own name first and is
// renamed into place (FileSystem::copyToNew), so a failed copy never leaves
// a file that would stop later backups and nothing planted in the folder is
// written through.
BackupResult backupCompanyFile(FileSystem& fs, const std::string& year);

}  // namespace pos
