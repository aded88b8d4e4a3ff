#include "shop/shop_layout.h"

#include "platform/table/table_names.h"

namespace pos {

namespace {

std::string_view withoutExt(std::string_view name, std::string_view ext) {
  if (name.size() > ext.size() && equalsNoCase(name.substr(name.size() - ext.size()), ext))
    name.remove_suffix(ext.size());
  return name;
}

ShopLayout makeLayout() {
  ShopLayout l;
  // M_KODE and M_SKU hold the same item code: the job's dry run names items by
  // M_KODE, the rest of the suite by M_SKU. M_SIZE is narrower than the 10
  // characters SEEKSIZE shows, M_PITA wider than SEEKLOK's 5.
  l.tables = {
      {"MASTPOS", "Mastpos", "MASTPOS1",
       {{"M_KODE", 'C', 8, 0},   {"M_NAMA", 'C', 30, 0}, {"M_GROUP", 'C', 4, 0},
        {"M_URT", 'C', 13, 0},   {"M_VEND", 'C', 4, 0},  {"M_HJUAL", 'N', 12, 2},
        {"M_STOK", 'N', 8, 0},   {"M_BOX", 'N', 4, 0},   {"M_PCS", 'N', 4, 0},
        {"M_SATUAN", 'C', 5, 0}, {"M_TGL", 'D', 8, 0},   {"M_SKU", 'C', 8, 0},
        {"M_SIZE", 'C', 8, 0},   {"M_PITA", 'C', 8, 0},  {"M_SELL", 'N', 12, 0},
        {"M_COST1", 'N', 12, 0}, {"M_PAKAI", 'C', 1, 0}}},
      {"GROUP", "Group", "GROUP", {{"G_KODE", 'C', 4, 0}, {"G_NAMA", 'C', 25, 0}}},
      {"indistk", "indistk", "indistk",
       {{"I_SKU", 'C', 8, 0},   {"I_PCS", 'N', 8, 0}, {"I_PCSTK", 'N', 8, 0}, {"I_PCSGD", 'N', 8, 0},
        {"I_PCSRS", 'N', 8, 0}, {"I_KRT", 'N', 4, 0}, {"I_BOX", 'N', 4, 0}}},
      {"Area", "Area", "area", {{"A_KODE", 'C', 3, 0}, {"A_NAMA", 'C', 25, 0}}},
      {"TYPE", "type", "Type", {{"T_KODE", 'C', 2, 0}, {"T_NAMA", 'C', 15, 0}}},
      {"salesman", "Salesman", "SALESMAN", {{"S_KODE", 'C', 4, 0}, {"S_NAMA", 'C', 20, 0}}},
      {"Customer", "Customer", "customer",
       {{"C_KODE", 'C', 6, 0}, {"C_NAMA", 'C', 30, 0}, {"C_ALAMAT", 'C', 40, 0}}},
      {"CUSTDLVR", "Custdlvr", "Custdlvr", {{"C_KODE", 'C', 6, 0}, {"C_NAMA", 'C', 30, 0}}},
      {"cusgroup", "Cusgroup", "CUSGROUP", {{"G_KODE", 'C', 3, 0}, {"G_NAMA", 'C', 20, 0}}},
      {"Vendor", "Vendor", "vendor", {{"V_KODE", 'C', 5, 0}, {"V_NAMA", 'C', 30, 0}}},
      {"BANK", "Bank", "Bank", {{"B_KODE", 'C', 3, 0}, {"B_NAMA", 'C', 20, 0}}},
      {"GlAcc", "glacc", "glacc", {{"A_KODE", 'C', 6, 0}, {"A_NAMA", 'C', 30, 0}}},
      // The category job's barcode assignments; the job builds B itself.
      {"PETAKOD", "", "B", {{"BARCODE", 'C', 13, 0}, {"KODE", 'C', 6, 0}}},
      // The company file the date change backs up once a year.
      {"pers", "", "", {{"NM_PERS", 'C', 30, 0}, {"ALAMAT", 'C', 40, 0}, {"KOTA", 'C', 20, 0}}},
  };
  for (const ShopTable& t : l.tables)
    if (!t.codeIndex.empty()) l.indexes.push_back({t.codeIndex, t.file, t.fields.front().name});
  l.indexes.push_back({"MASTPOS2", "MASTPOS", "M_NAMA"});
  l.indexes.push_back({"MASTPOS4", "MASTPOS", "M_URT"});
  l.indexes.push_back({"indistk1", "indistk", "STR(I_PCSTK,8)+I_SKU"});
  l.indexes.push_back({"indistk2", "indistk", "STR(I_PCS,8)+I_SKU"});
  // MASTPOS's code index is on M_SKU, not on its first field.
  l.indexes.front().expression = "M_SKU";
  return l;
}

}  // namespace

const ShopTable* ShopLayout::table(std::string_view file) const {
  file = withoutExt(file, ".dbf");
  for (const ShopTable& t : tables)
    if (equalsNoCase(t.file, file)) return &t;
  return nullptr;
}

const KeptIndex* ShopLayout::index(std::string_view file) const {
  file = withoutExt(file, ".ntx");
  for (const KeptIndex& i : indexes)
    if (equalsNoCase(i.file, file)) return &i;
  return nullptr;
}

const ShopLayout& shopLayout() {
  static const ShopLayout layout = makeLayout();
  return layout;
}

}  // namespace pos
