#include "shop/demo_masters.h"

#include <vector>

#include "shop/dbf_bulk_writer.h"

namespace pos {

namespace {

// Codes share their first characters so that a shorter code finds the first
// of several; names are longer and shorter than what the lookups show.
struct Row {
  std::string_view code, name, extra = {};
  bool deleted = false;
};

struct MasterTable {
  std::string_view file;
  std::vector<FieldInfo> fields;  // code, name[, extra]
  std::vector<Row> rows;
};

const std::vector<MasterTable>& masterTables() {
  static const std::vector<MasterTable> tables = {
      {"Area",
       {{"A_KODE", 'C', 3, 0}, {"A_NAMA", 'C', 25, 0}},
       {{"JKT", "JAKARTA PUSAT DAN SEKITARNYA"},
        {"JK2", "JAKARTA BARAT"},
        {"BDG", "BANDUNG"},
        {"BKS", "BEKASI"},
        {"SBY", "SURABAYA", {}, true},
        {"BGR", "BOGOR"}}},
      {"TYPE",
       {{"T_KODE", 'C', 2, 0}, {"T_NAMA", 'C', 15, 0}},
       {{"01", "GROSIR"}, {"02", "ECERAN"}, {"03", "KONSINYASI"}, {"10", "TOKO CABANG"}}},
      {"salesman",
       {{"S_KODE", 'C', 4, 0}, {"S_NAMA", 'C', 20, 0}},
       {{"S001", "BUDI SANTOSO"},
        {"S002", "SITI RAHAYU"},
        {"S010", "AGUS SETIAWAN"},
        {"S011", "DEWI LESTARI", {}, true},
        {"S100", "RUDI HARTONO"}}},
      {"Customer",
       {{"C_KODE", 'C', 6, 0}, {"C_NAMA", 'C', 30, 0}, {"C_ALAMAT", 'C', 40, 0}},
       {{"C00001", "TOKO SUMBER REJEKI MAKMUR JAYA", "JL. MANGGA DUA RAYA NO. 17 BLOK C LT. 2"},
        {"C00002", "IBU WULANDARI", "JL. KEBON JERUK 5"},
        {"C00010", "CV MAJU BERSAMA", "KOMPLEK RUKO GADING SERPONG BLOK AB NO 9"},
        {"C00011", "APOTEK SEHAT SENTOSA", "JL. PAHLAWAN 12", true},
        {"C01000", "KOPERASI KARYAWAN PT SEJAHTERA", "JL. GATOT SUBROTO KAV. 38, JAKARTA"}}},
      {"CUSTDLVR",
       {{"C_KODE", 'C', 6, 0}, {"C_NAMA", 'C', 30, 0}},
       {{"D00001", "GUDANG TOKO SUMBER REJEKI"}, {"D00002", "RUMAH IBU WULANDARI"}}},
      {"cusgroup",
       {{"G_KODE", 'C', 3, 0}, {"G_NAMA", 'C', 20, 0}},
       {{"RET", "PELANGGAN ECERAN"}, {"RE2", "PELANGGAN KHUSUS"}, {"GRS", "GROSIR"}}},
      {"Vendor",
       {{"V_KODE", 'C', 5, 0}, {"V_NAMA", 'C', 30, 0}},
       {{"V0001", "PT NUTRIFOOD INDONESIA"},
        {"V0002", "PT SARI HUSADA"},
        {"V0020", "CV KARYA BAYI SEJAHTERA ABADI"},
        {"V0021", "UD MAKMUR", {}, true}}},
      {"BANK",
       {{"B_KODE", 'C', 3, 0}, {"B_NAMA", 'C', 20, 0}},
       {{"BCA", "BANK CENTRAL ASIA"}, {"BNI", "BANK NEGARA INDONESIA"}, {"BRI", "BANK RAKYAT"}}},
      {"GlAcc",
       {{"A_KODE", 'C', 6, 0}, {"A_NAMA", 'C', 30, 0}},
       {{"110100", "KAS KECIL TOKO"},
        {"110200", "BANK BCA REKENING GIRO UTAMA"},
        {"410000", "PENJUALAN BARANG DAGANGAN"},
        {"510000", "HARGA POKOK PENJUALAN"}}},
  };
  return tables;
}

constexpr DemoTable kTables[] = {
    {"Mastpos", "MASTPOS", "MASTPOS1"},
    {"Group", "GROUP", "GROUP"},
    {"indistk", "indistk", "indistk"},
    {"Area", "Area", "area"},
    {"type", "TYPE", "Type"},
    {"Salesman", "salesman", "SALESMAN"},
    {"Customer", "Customer", "customer"},
    {"Custdlvr", "CUSTDLVR", "Custdlvr"},
    {"Cusgroup", "cusgroup", "CUSGROUP"},
    {"Vendor", "Vendor", "vendor"},
    {"Bank", "BANK", "Bank"},
    {"glacc", "GlAcc", "glacc"},
};

}  // namespace

std::span<const DemoTable> demoShopTables() { return kTables; }

void writeDemoMasters(FileSystem& fs, const std::string& dir) {
  for (const MasterTable& t : masterTables()) {
    DbfBulkWriter w(fs, dir + "/" + std::string(t.file) + ".dbf", t.fields);
    for (const Row& r : t.rows) {
      w.begin();
      w.text(0, r.code);
      w.text(1, r.name);
      if (t.fields.size() > 2) w.text(2, r.extra);
      if (r.deleted) w.markDeleted();
    }
    w.finish();
  }
  // The company file that the date change backs up once a year.
  DbfBulkWriter pers(fs, dir + "/pers.dbf",
                     {{"NM_PERS", 'C', 30, 0}, {"ALAMAT", 'C', 40, 0}, {"KOTA", 'C', 20, 0}});
  pers.begin();
  pers.text(0, "TOKO BAYI CERIA");
  pers.text(1, "JL. RAYA SERPONG KM 7 NO. 21");
  pers.text(2, "TANGERANG SELATAN");
  pers.finish();
}

}  // namespace pos
