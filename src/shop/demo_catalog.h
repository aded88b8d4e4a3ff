#pragma once
// The goods of the demo shop: groups, and items whose names touch every
// category rule and the corner cases of the category job.
#include <span>
#include <string_view>

namespace pos {

struct DemoGroup {
  std::string_view code;  // G_KODE
  std::string_view name;  // G_NAMA
  bool deleted = false;
};

struct DemoItem {
  std::string_view name;
  std::string_view group;         // M_GROUP; may name no group
  std::string_view barcode = {};  // M_URT; empty: one is made up
  std::string_view kode = {};     // KODE assigned to the barcode in PETAKOD, if any
  bool deleted = false;
};

// A PETAKOD row that belongs to no catalog item's first assignment: repeated
// barcodes and barcodes no item carries.
struct DemoAssignment {
  std::string_view barcode;
  std::string_view kode;
};

std::span<const DemoGroup> demoGroups();
std::span<const DemoItem> demoCatalog();
std::span<const DemoAssignment> demoExtraAssignments();
// KODE values given to generated items' barcodes.
std::span<const std::string_view> demoAssignmentCodes();
// Endings that make new item names from catalog names.
std::span<const std::string_view> demoNameEndings();

}  // namespace pos
