/*
 * Counts open handles per device-and-inode pair in one process-wide map under a mutex: note adds
 * one, forget removes one and erases the entry at zero, and isOpenFile asks whether any remain.
 */
#include "platform/os/open_files.h"

#include <map>
#include <mutex>

namespace pos {

namespace {
struct OpenFiles {
  std::mutex mutex;
  std::map<FileIdentity, int> count;
};
// Never destroyed: files held by static objects close after it would be.
OpenFiles& openFiles() {
  static OpenFiles* files = new OpenFiles;
  return *files;
}
}  // namespace

void noteOpenFile(FileIdentity id) {
  OpenFiles& f = openFiles();
  std::lock_guard<std::mutex> lock(f.mutex);
  ++f.count[id];
}

void forgetOpenFile(FileIdentity id) {
  OpenFiles& f = openFiles();
  std::lock_guard<std::mutex> lock(f.mutex);
  auto it = f.count.find(id);
  // A forget with no matching note is ignored rather than creating an entry.
  if (it != f.count.end() && --it->second == 0) f.count.erase(it);
}

bool isOpenFile(FileIdentity id) {
  OpenFiles& f = openFiles();
  std::lock_guard<std::mutex> lock(f.mutex);
  return f.count.count(id) != 0;
}

}  // namespace pos
