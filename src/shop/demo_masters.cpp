/*
 * Holds fixed rows for the demo shop's name tables, each under the layout name it fills.
 * writeDemoMasters looks each one up in the layout, skips any the layout lacks and writes the rows
 * through DbfBulkWriter into the file name the layout gives, keeping the deleted rows with their
 * deletion flag. It then writes one company record to pers.
 */
#include "shop/demo_masters.h"

#include <vector>

#include "shop/dbf_bulk_writer.h"

namespace pos {

namespace {

// Codes share their first characters so that a shorter code finds the first
// of several; names are longer and shorter than what the lookups show.
struct Row {
  // extra fills a third field, such as a customer's address; rows without one leave it blank.
  std::string_view code, name, extra = {};
  bool deleted = false;
};

struct MasterTable {
  std::string_view file;
  // Fields are filled by position: code first, name second, extra third.
  std::vector<Row> rows;  // code, name[, extra]
};

const std::vector<MasterTable>& masterTables() {
  // The list is built once, on first call, and shared afterwards.
  static const std::vector<MasterTable> tables = {
      {"Area",
       {{"JKT", "JAKARTA PUSAT DAN SEKITARNYA"},
        {"JK2", "JAKARTA BARAT"},
        {"BDG", "BANDUNG"},
        {"BKS", "BEKASI"},
        {"SBY", "SURABAYA", {}, true},
        {"BGR", "BOGOR"}}},
      {"TYPE",
       {{"01", "GROSIR"}, {"02", "ECERAN"}, {"03", "KONSINYASI"}, {"10", "TOKO CABANG"}}},
      {"salesman",
       {{"S001", "BUDI SANTOSO"},
        {"S002", "SITI RAHAYU"},
        {"S010", "AGUS SETIAWAN"},
        {"S011", "DEWI LESTARI", {}, true},
        {"S100", "RUDI HARTONO"}}},
      {"Customer",
       {{"C00001", "TOKO SUMBER REJEKI MAKMUR JAYA", "JL. MANGGA DUA RAYA NO. 17 BLOK C LT. 2"},
        {"C00002", "IBU WULANDARI", "JL. KEBON JERUK 5"},
        {"C00010", "CV MAJU BERSAMA", "KOMPLEK RUKO GADING SERPONG BLOK AB NO 9"},
        {"C00011", "APOTEK SEHAT SENTOSA", "JL. PAHLAWAN 12", true},
        {"C01000", "KOPERASI KARYAWAN PT SEJAHTERA", "JL. GATOT SUBROTO KAV. 38, JAKARTA"}}},
      {"CUSTDLVR",
       {{"D00001", "GUDANG TOKO SUMBER REJEKI"}, {"D00002", "RUMAH IBU WULANDARI"}}},
      {"cusgroup",
       {{"RET", "PELANGGAN ECERAN"}, {"RE2", "PELANGGAN KHUSUS"}, {"GRS", "GROSIR"}}},
      {"Vendor",
       {{"V0001", "PT NUTRIFOOD INDONESIA"},
        {"V0002", "PT SARI HUSADA"},
        {"V0020", "CV KARYA BAYI SEJAHTERA ABADI"},
        {"V0021", "UD MAKMUR", {}, true}}},
      {"BANK",
       {{"BCA", "BANK CENTRAL ASIA"}, {"BNI", "BANK NEGARA INDONESIA"}, {"BRI", "BANK RAKYAT"}}},
      {"GlAcc",
       {{"110100", "KAS KECIL TOKO"},
        {"110200", "BANK BCA REKENING GIRO UTAMA"},
        {"410000", "PENJUALAN BARANG DAGANGAN"},
        {"510000", "HARGA POKOK PENJUALAN"}}},
  };
  return tables;
}

}  // namespace

void writeDemoMasters(FileSystem& fs, const std::string& dir, const ShopLayout& layout) {
  for (const MasterTable& t : masterTables()) {
    const ShopTable* table = layout.table(t.file);
    if (!table) continue;
    // The path comes from the layout's file name, not the name in the list, and DbfBulkWriter
    // replaces any file already there.
    DbfBulkWriter w(fs, dir + "/" + table->file + ".dbf", table->fields);
    for (const Row& r : t.rows) {
      w.begin();
      w.text(0, r.code);
      w.text(1, r.name);
      // extra is written only when the table has more than two fields; otherwise it is dropped.
      if (table->fields.size() > 2) w.text(2, r.extra);
      if (r.deleted) w.markDeleted();
    }
    w.finish();
  }
  // pers gets a single record with name, street and city in its first three fields; a layout
  // without pers ends the routine here.
  const ShopTable* company = layout.table("pers");
  if (!company) return;
  DbfBulkWriter pers(fs, dir + "/" + company->file + ".dbf", company->fields);
  pers.begin();
  pers.text(0, "TOKO BAYI CERIA");
  pers.text(1, "JL. RAYA SERPONG KM 7 NO. 21");
  pers.text(2, "TANGERANG SELATAN");
  pers.finish();
}

}  // namespace pos
