/*
 * Builds the help screens' rows as plain data, each row holding its screen row and its text padded
 * to the box's width. stockHelpDates works out the stock help's dates from one given day and
 * format, and boxes 1 and 2 write those texts into their rows. No screen access happens here.
 */
#include "reports/help_texts.h"

namespace pos {

namespace {

std::string padded(std::string s, size_t width) {
  // Padding only lengthens a text. A longer text is kept whole, and width 0 leaves every text as
  // it was composed.
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::vector<HelpRow> paddedRows(int first, const std::vector<std::string>& texts, size_t width) {
  std::vector<HelpRow> rows;
  for (size_t i = 0; i < texts.size(); ++i)
    rows.push_back({first + int(i), padded(texts[i], width)});
  return rows;
}

}  // namespace

std::vector<HelpRow> printerHelpRows() {
  // Holding the host in a std::string lets the string-literal concatenations below compile. The
  // setting row wraps its literal in std::string for the same reason.
  const std::string host = kSamplePrinterHost;
  // The separator is as wide as the 72-character rows.
  const std::string rule(72, '-');
  return paddedRows(2,
                    {
                        "SETTING PRINTER LX 300 xx",
                        "Jika pakai kabel paralel LPT, tidak ada setting",
                        rule,
                        "Jika pakai kabel USB, printer harus disharing",
                        "  misal nama printer sharing PRINTER2, ip " + host,
                        "- Buatkan file NIAGO.BAT untuk menjalankan program, isi NIAGO.bat sbb:",
                        std::string("      set ") + kFileHandleSetting + "=F100",
                        "      net use lpt1 \\\\" + host + "\\printer2 /persistent:yes",
                        "      call NIAGO.exe",
                        "      net use lpt1 /dele",
                        rule,
                        "Jika komputer bukan jaringan (stand alone) buatkan LAN loopback",
                        "Windows XP : - Control panel - Add hardware - Next - Yes I have already",
                        "             - Next - Add a new hardware device - Next - Install the",
                        "               hardware that i manually select  from list (advanced) -",
                        "               Next - Network adapter - Next - Microsoft - Microsoft",
                        "               loopback adapter - Next - Next",
                        "Windows 7  : - Di Run ketik HDWWIZ.EXE terus lanjutkan seperti yg diatas",
                    },
                    72);
}

StockHelpDates stockHelpDates(Date today, const std::string& format) {
  auto dayOf = [](Date d) {
    int y, m, day;
    d.toYmd(y, m, day);
    return day;
  };
  StockHelpDates d;
  // Take today the 15th: tgl1 is the 1st of this month. Five days back from the 1st always lands
  // between the 24th and 27th of the previous month, so subtracting that day and adding 1 gives
  // that month's 1st.
  d.tgl1 = today - dayOf(today) + 1;
  d.tgl = d.tgl1 - 5;
  d.tgl3 = d.tgl - dayOf(d.tgl) + 1;
  // tgl lies four days before the previous month's last day, so tgl + 32 is always the 28th of
  // today's month. Subtracting 28 gives day 0 of this month, which is the last day of the previous
  // month.
  const Date later = d.tgl + 32;
  d.tgl4 = later - dayOf(later);
  d.skrg = formatDate(today, format);
  d.awskrg = formatDate(d.tgl1, format);
  d.blkmrn = formatDate(d.tgl3, format) + " s/d " + formatDate(d.tgl4, format);
  // ot is the day after today, in the same format.
  d.ot = formatDate(today + 1, format);
  // Characters 1-2, 4-5 and 9-10 of the date text; a shorter format gives what it has.
  const std::string& a = d.awskrg;
  auto part = [&](size_t from, size_t n) {
    // A start past the end gives an empty piece instead of letting substr throw. A piece that runs
    // short is cut to what remains.
    return from < a.size() ? a.substr(from, n) : std::string();
  };
  // A ten-character text "ab/cd/efgh" gives "ab" + "cd" + "gh" = "abcdgh".
  d.gt = part(0, 2) + part(3, 2) + part(8, 2);
  return d;
}

std::vector<HelpRow> stockHelpBox1(const StockHelpDates& d) {
  return paddedRows(2,
                    {
                        "SETIAP HARI BUKA ATAU TUTUP TOKO LAKUKAN",
                        "PROSES STOK",
                        "CARANYA:",
                        "Pilih menu MAINTENANCE STOK -> STOK TOKO",
                        "-> 10.#PROSES MAINTENANCE STOK",
                        "Terus masukan tanggal hari ini " + d.skrg,
                    },
                    41);
}

std::vector<HelpRow> stockHelpBox2(const StockHelpDates& d) {
  const std::vector<std::string> texts = {
      "STOK OPNAME",
      "Misal stok opname tgl " + d.skrg + "  ",
      "1.Semua transaksi barang masuk dan",
      "  keluar harus sudah diinput",
      "2.Lakukan proses stok bln kemarin ",
      "  tgl " + d.blkmrn,
      "3.Lakukan proses stok bln sekarang",
      "  " + d.awskrg + " s/d tgl STOK OPNAME  ",
      "  " + d.skrg,
      "4.Nol kan stok pada tgl " + d.skrg,
      "  Pilih 9.Entry nolkan stok auto  ",
      "  Isi ambil file dengan GT" + d.gt + "  ",
      "5.Input hasil hitungan stok opname",
      "  pada tgl " + d.ot,
      "6.Print laporan stok opname       ",
      "    Tgl di nolkan : " + d.skrg + " ",
      "    Tgl opname    : " + d.ot + "   ",
  };
  // Width 0 keeps the blanks the texts above already carry, so these rows are not padded to one
  // width.
  return paddedRows(2, texts, 0);
}

std::vector<HelpRow> stockHelpBox3() {
  // Box 3 starts at row 10, below box 1's frame, which ends at row 8.
  return paddedRows(10,
                    {
                        "UNTUK YG PERTAMA KALI PAKAI PROGRAM INI",
                        "1. Input nama barang di MASTER BARANG",
                        "2. Hitung stok yg ada di toko kemudian",
                        "   input di TERIMA BARANG dengan nama",
                        "   supplier STOK OPNAME TOKO",
                        "3. Isi harga jual di MASTER BARANG dgn",
                        "   cara pilih edit harga",
                        "4. Program siap dipakai unutk transaksi",
                    },
                    40);
}

}  // namespace pos
