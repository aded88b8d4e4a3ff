#pragma once
// What is known of the indexes a shop folder has had: for each, its key
// expression, its table and whether it is unique, noted in a small text
// file of the folder whenever one of our tools sees the index sound, so that
// an index whose header is lost can be rebuilt on its own key. The suite's
// other programs ignore files they do not know.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/os/file_system.h"
#include "platform/table/workspace.h"
#include "shop/shop_layout.h"

namespace pos {

inline constexpr const char* kIndexKeysFile = "ntxkeys.txt";

// The noted keys of the folder; none when the file is missing or unreadable.
std::vector<KeptIndex> readNotedKeys(FileSystem& fs, const std::string& dir);
// The one noted for `index` (base name or file name, any letter case).
std::optional<KeptIndex> notedKey(const std::vector<KeptIndex>& noted, std::string_view index);

// Adds or replaces the keys of these indexes. The file is written anew and
// renamed over the old, never through a link; false when it could not be.
bool noteKeys(FileSystem& fs, const std::string& dir, std::span<const KeptIndex> keys);

// Notes the keys of every index open in the workspace's areas, which their
// opening found sound, in the folder of each.
void noteOpenIndexes(Workspace& ws);

}  // namespace pos
