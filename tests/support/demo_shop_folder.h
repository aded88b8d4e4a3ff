#pragma once
// A demo shop in a temporary folder of its own, made afresh when a test
// starts and removed when it ends.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/os/file_system.h"
#include "shop/demo_shop.h"

namespace pos::test {

class DemoShopFolder {
 public:
  // `tag` keeps the folders of test programs running at once apart.
  DemoShopFolder(const std::string& tag, long items, unsigned seed)
      : dir_(std::filesystem::temp_directory_path() /
             ("posconsole_" + tag + "_" + std::to_string(getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    writeDemoShop(realFileSystem(), dir_.string(), items, seed);
  }
  ~DemoShopFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  DemoShopFolder(const DemoShopFolder&) = delete;
  DemoShopFolder& operator=(const DemoShopFolder&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

}  // namespace pos::test
