/*
 * Translates the English findings of the folder examination into the menus' language. Each table
 * pairs a pattern with a replacement; say() walks a table in order and rewrites the text by the
 * first pattern that matches. Text that no pattern matches gets a fixed pointer to dbftool doctor
 * instead.
 */
#include "programs/toko/toko_care_texts.h"

#include <regex>
#include <vector>

namespace pos {

namespace {

struct Saying {
  std::regex english;
  // A std::match_results format string: $1, $2 become the groups the pattern captured.
  const char* ours;  // $1, $2, ... from the English
};

// Uses regex_search, not a full match, so a pattern is tied to the start or end only by its own ^
// and $. The first pattern that matches wins, so a more specific pattern must come before a
// general one that also matches its text.
std::string say(const std::vector<Saying>& table, const std::string& text, const char* otherwise) {
  std::smatch m;
  for (const Saying& s : table)
    if (std::regex_search(text, m, s.english)) return m.format(s.ours);
  return otherwise;
}

}  // namespace

std::string careFaultText(const std::string& fault) {
  // "the index on (.*) of (\S+)$" comes before the shorter "the index on (.*)". The shorter one
  // has no $, so it also matches the longer text and would put "X of T" into $1.
  static const std::vector<Saying> faults = {
      {std::regex(R"re(^record (\d+): key "(.*)" where the expression gives "(.*)"$)re"), "record $1: kunci \"$2\", seharusnya \"$3\""},
      {std::regex(R"re(^record (\d+) has no entry$)re"), "record $1 tidak ada di index"},
      {std::regex(R"re(^record (\d+) has (\d+) entries$)re"), "record $1 ada $2 kali di index"},
      {std::regex(R"re(^an entry for record (\d+) beyond the table's (\d+) records$)re"), "index menunjuk record $1, tabelnya hanya $2 record"},
      {std::regex(R"re(^its table (\S+) is held exclusively by another program)re"), "tidak diperiksa: tabel $1 sedang dipakai program lain"},
      {std::regex(R"re(^not checked: its table (\S+) cannot be read)re"), "tidak diperiksa: tabel $1 tidak bisa dibaca"},
      {std::regex(R"re(^missing: the shop keeps it, the index on (.*) of (\S+)$)re"), "tidak ada: index toko atas $1 dari $2"},
      {std::regex(R"re(^missing: the shop keeps it, the index on (.*))re"), "tidak ada: index toko atas $1"},
      {std::regex(R"re(^page (0x\w+): entry (\d+) \(record (\d+)\) out of order)re"), "halaman $1: entri $2 (record $3) tidak urut"},
      {std::regex(R"re(^page (0x\w+): second entry for record (\d+)$)re"), "halaman $1: record $2 ada dua kali"},
      {std::regex(R"re(^missing: the shop's index (\S+) belongs to it$)re"), "tidak ada, padahal index toko $1 miliknya"},
      {std::regex(R"re(^marked \(first byte (0x\w\w)\))re"), "bertanda (byte pertama $1): tidak bisa dibuka program"},
      {std::regex(R"re(^\.\.\. and (\d+) more faults$)re"), "... dan $1 kesalahan lain"},
      {std::regex(R"re(^no table of the folder fits its key (.*)$)re"), "tidak ada tabel di folder yang cocok dengan kuncinya $1"},
  };
  return say(faults, fault, "rusak (rinciannya: dbftool doctor)");
}

std::string careRemedyText(const std::string& remedy) {
  // The pattern with " --key " must come before the bare "dbftool reindex ", which matches every
  // reindex command.
  static const std::vector<Saying> remedies = {
      {std::regex(R"re(^dbftool reindex .* --key )re"), "kuncinya tidak diketahui: lihat dbftool doctor"},
      {std::regex(R"re(^dbftool reindex )re"), "bangun ulang: pilih index ini di bawah"},
      {std::regex(R"re(^restore (\S+) from the backup)re"), "pulihkan $1 dari backup"},
      {std::regex(R"re(^when no program is working on it: dbftool unmark (\S+))re"), "bila tidak ada program memakainya: dbftool unmark $1"},
      {std::regex(R"re(^check the file's permissions)re"), "periksa hak akses file"},
      {std::regex(R"re(^move it away)re"), "pindahkan file ini (lihat dbftool doctor)"},
      {std::regex(R"re(^delete it if no program uses it)re"), "hapus bila tidak dipakai program lain (lihat dbftool doctor)"},
  };
  // An empty remedy stays empty, so the screen shows nothing rather than a pointer to dbftool
  // doctor.
  return remedy.empty() ? remedy : say(remedies, remedy, "lihat dbftool doctor");
}

}  // namespace pos
