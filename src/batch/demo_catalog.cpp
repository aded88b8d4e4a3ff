/*
 * Fixed demo data for the category job: groups, items, extra barcode assignments, assignment codes
 * and name endings, each held in a constexpr array and handed out as a span by its accessor. The
 * entries are chosen to reach each way a code gets decided: the default, a group name prefix, a
 * barcode assignment and the item rules. They also cover near misses and the corner cases of
 * missing, blank, repeated or deleted records. The arrays have static storage, so the returned
 * spans stay valid for the whole program.
 */
#include "batch/demo_catalog.h"

#include <array>

namespace pos {

namespace {

// Each entry gives a group code and its name; a third value of true marks the record deleted. Only
// the start of a name decides whether it gets kGroupRuleCode, tested byte by byte and
// case-sensitive. So TOPIX still qualifies through TOPI, topi lucu does not, and CD BOY fails
// where CD BAYI passes. For the repeated DP01 the KOSMETIK entry is the lower record, so its name
// is the one tested for KAOS KAKI BAYI 3PCS.
constexpr DemoGroup kGroups[] = {
    // Names that begin with a group prefix.
    {"WS01", "WASLAP BAYI"}, {"TP01", "TOPI ANAK"}, {"RS01", "RAS BOTOL"},
    {"TB01", "TEMPAT BEDAK"}, {"ST01", "STROLLER"}, {"SG01", "SINGLET"},
    {"SK01", "SIKAT BOTOL"}, {"SL01", "SETELAN ANAK"}, {"SP01", "SEPATU BAYI"},
    {"SR01", "SARUNG TANGAN KAKI"}, {"AK01", "AKSESORIS BAYI"}, {"BJ01", "BAJU BAYI"},
    {"BD01", "BANDANA"}, {"BT01", "BANTAL GULING"}, {"BG01", "BEDONG"},
    {"BC01", "BOUNCER"}, {"CS01", "CARSEAT"}, {"CD01", "CD BAYI"},
    {"CL01", "CELANA BAYI"}, {"DR01", "DRESS ANAK"}, {"GF01", "GIFT SET"},
    {"HD01", "HANDUK"}, {"JP01", "JUMPER"}, {"KS01", "KAOS ANAK"},
    {"KL01", "KELAMBU"}, {"MN01", "MAINAN"}, {"PF01", "PARFUM BAYI"},
    {"PL01", "PERLENGKAPAN MANDI"}, {"TS01", "TAS BAYI"}, {"BW01", "BABY WALKER"},
    {"GD01", "GENDONGAN"}, {"SM01", "SELIMUT"}, {"SS01", "SISIR & GUNTING KUKU"},
    {"GR01", "GURITA"}, {"BM01", "BAK MANDI"}, {"KR01", "KASUR BAYI"},
    {"SB01", "SLABER"},
    {"TP02", "TOPIX"},      // still begins with TOPI
    {"TP03", "topi lucu"},  // lower case: no prefix
    {"CD02", "CD BOY"},     // CD B, but not CD BA
    // Names that begin with none.
    {"SF01", "SUSU FORMULA"}, {"MB01", "MAKANAN BAYI"}, {"TL01", "TOILETRIES"},
    {"SN01", "SNACK & PERMEN"}, {"MI01", "MINUMAN"}, {"OB01", "OBAT & VITAMIN"},
    {"PP01", "POPOK"}, {"BS01", "botol susu"}, {"KM01", "KEBUTUHAN RUMAH"},
    // The same code twice: the lower record number decides.
    {"DP01", "KOSMETIK"}, {"DP01", "KAOS KAKI"},
    // Deleted, but a seek still finds it.
    {"DL01", "BAJU RENANG", true},
};

// One item for every name rule, then the corner cases, then goods that only
// their group or nothing at all decides.
constexpr DemoItem kItems[] = {
    {"BONEKA BERUANG 30CM", "MN01"}, {"FAMILY FB BOTOL 250ML", "PL01"},
    {"LACTAMIL INISIS 200G", "SF01"}, {"SGM BUNDA COKLAT 150G", "SF01"},
    {"ORAL-B SIKAT GIGI ANAK", "TL01"}, {"PRENAGEN ESENSIS 200G", "SF01"},
    {"ANMUM MATERNA 400G", "SF01"}, {"NUSAMIL MOM 200G", "SF01"},
    {"JB BABY OIL 100ML", "TL01"}, {"MINYAK CACAP 30ML", "TL01"},
    {"CALADINE POWDER 100G", "TL01"}, {"MITTU TISU BASAH 50S", "TL01"},
    {"ZWT LOTION 60ML", "TL01"}, {"SHAMPO BAYI 100ML", "TL01"},
    {"SHAMPOO ANAK 200ML", "TL01"}, {"PURE BABY LOTION 100ML", "TL01"},
    {"PT BEDAK BAYI 100G", "TL01"}, {"PT.BABY CREAM 50G", "TL01"},
    {"PP LOTION 100ML", "TL01"}, {"PP.MINYAK TELON 60ML", "TL01"},
    {"MINYAK TELON LANG 60ML", "TL01"}, {"MINYAK KAYU PUTIH 60ML", "TL01"},
    {"JOHNSONS BABY POWDER 200G", "TL01"}, {"CUSSONS KIDS SHAMPOO 100ML", "TL01"},
    {"JB.BABY SOAP 75G", "TL01"}, {"JB CREAM 50G", "TL01"},
    {"CB BEDAK 100G", "TL01"}, {"MITU BABY WIPES 50S", "TL01"},
    {"PB SIKAT DOT", "PL01"}, {"MON2 GIGITAN BAYI", "PL01"},
    {"MAM BOTOL 160ML", "PL01"}, {"BTL SUSU KACA 120ML", "PL01"},
    {"NINIO BOTOL 240ML", "PL01"}, {"AVENT NATURAL 260ML", "PL01"},
    {"NIPLE SILIKON M", "PL01"}, {"BABYWORLD PENGHANGAT", "PL01"},
    {"PG.BREAST PAD 36S", "PL01"}, {"BOTOL SUSU 250ML", "BS01"},
    {"DOT BAYI SILIKON", "BS01"}, {"SLIM WAIST KORSET M", "KS01"},
    {"NAOKI SIKAT BOTOL", "PL01"}, {"PB.TEMPAT SUSU", "PL01"},
    {"PIGEON BEDAK 100G", "TL01"}, {"HUKI DOT BAYI L", "PL01"},
    {"MAMAMIA POPOK M 20S", "PP01"}, {"PEMPER BAYI NB 10S", "PP01"},
    {"NUPOPO POPOK KAIN", "PP01"}, {"OTO PANTS M 24S", "PP01"},
    {"PAMPER CELANA L", "PP01"}, {"PAMPERS BABY DRY S 24S", "PP01"},
    {"POKANA PANTS XL 20S", "PP01"}, {"LOLLA TAPE M 22S", "PP01"},
    {"FITTI POPOK L 26S", "PP01"}, {"HAPPY NAPPY SMART XL 17S", "PP01"},
    {"FOON PANTS L 30S", "PP01"}, {"HUGGIES DRY M 32S", "PP01"},
    {"SWEETY SILVER PANTS L", "PP01"}, {"PROMINA BUBUR BERAS 120G", "MB01"},
    {"KG BISKUIT BAYI", "MB01"}, {"MILNA BISKUIT 130G", "MB01"},
    {"POPOK KAIN 3PCS", "PP01"}, {"G&G POPOK KAIN", "PP01"},
    {"M POKO PANTS M 34S", "PP01"}, {"M.POKO STANDAR NB 52S", "PP01"},
    {"MAMY POKO PANTS S 40S", "PP01"}, {"ES KRIM CUP 100ML", "MI01"},
    {"HI LO SCHOOL COKLAT 250G", "SF01"}, {"PROMISE GOLD 400G", "SF01"},
    {"BENDERA 123 MADU 800G", "SF01"}, {"DUTCH LADY 123 400G", "SF01"},
    {"BONNA SUSU 900G", "SF01"}, {"PRODUGEN GOLD 400G", "SF01"},
    {"DUMEX DUGRO 400G", "SF01"}, {"DANCOW FORTIGRO 800G", "SF01"},
    {"DANCOW 4+ MADU 800G", "SF01"}, {"ANDEC SUSU 400G", "SF01"},
    {"LACTOGEN 2 350G", "SF01"}, {"LACTOGEN 3 750G", "SF01"},
    {"DANCOW DATITA 800G", "SF01"}, {"CERELAC BERAS MERAH 120G", "MB01"},
    {"DUGRO 3 VANILA 400G", "SF01"}, {"BEBELAC 3 MADU 800G", "SF01"},
    {"SGM 2 EKSPLOR 400G", "SF01"}, {"SGM 3 MADU 900G", "SF01"},
    {"SGM 4 VANILA 900G", "SF01"}, {"LISTERINE COOL MINT 250ML", "TL01"},
    {"DIABETASOL VANILA 180G", "SF01"}, {"MINYAK CAP LANG 60ML", "OB01"},
    {"FRESHCARE ROLL ON 10ML", "OB01"}, {"KIT KAT 4 FINGER", "SN01"},
    {"KITKAT MINI 17G", "SN01"}, {"MENTOS MINT ROLL", "SN01"},
    {"HAPPYDENT WHITE 12S", "SN01"}, {"KA MULTIVITAMIN 30S", "OB01"},
    {"JAMBU BIJI MERAH 1KG", "MB01"}, {"OMEPROS KAPSUL 10S", "OB01"},
    {"PEPAYA CALIFORNIA", "MB01"}, {"OXGN MASKER 3S", "TL01"},
    {"ABSOLUTE FEMININE WASH", "TL01"}, {"SOYALIA SUSU KEDELAI", "SF01"},
    {"CURCUMA PLUS SIRUP 60ML", "OB01"}, {"HUFAGRIP BP SIRUP 60ML", "OB01"},
    {"MINYAK TAWON 60ML", "OB01"}, {"WRP DIET SHAKE 324G", "SF01"},
    {"REDOXON FORTIMUN 10S", "OB01"}, {"L MEN PLATINUM 800G", "SF01"},
    {"BIO X VITAMIN 30S", "OB01"}, {"ANLENE GOLD 600G", "SF01"},
    {"CALCIUM SANDOZ 10S", "OB01"}, {"LACTACYD BABY 60ML", "TL01"},
    {"MADU TJ 250G", "OB01"}, {"MDL HERBAL 100ML", "OB01"},
    {"CALSIUM LAKTAT 20S", "OB01"}, {"PB BOTOL 120ML", "PL01"},
    {"FC BOTOL KACA 240ML", "PL01"}, {"PB.BOTOL 240ML", "PL01"},
    {"WETTIES TISU BASAH 50S", "TL01"}, {"TOPI BAYI RAJUT", "TP01"},
    {"PB DOT M 2PCS", "PL01"}, {"PB.DOT L 2PCS", "PL01"},
    {"SABUN BAYI 75G", "TL01"}, {"GARCIA SABUN CAIR", "TL01"},
    {"TEH CELUP SARIWANGI 25S", "MI01"}, {"NESLE MILO 3IN1", "MI01"},
    {"QUAKER OATS 800G", "MB01"}, {"ROKA ROKA WAFER 12S", "SN01"},
    {"RISOLES BEKU 10S", "SN01"}, {"RIBENA BLACKCURRANT 1L", "MI01"},
    {"MOGU MOGU LECI 320ML", "MI01"}, {"NESTLE KOKO KRUNCH 330G", "MB01"},
    {"NESCAFE CLASSIC 50G", "MI01"}, {"MINUTE MAID PULPY 300ML", "MI01"},
    {"MILO ACTIV-GO 1KG", "MI01"}, {"HOT CHOCOLATE 5S", "MI01"},
    {"COCONUT WATER 330ML", "MI01"}, {"HERBALIFE SHAKE 550G", "SF01"},
    {"SWISS ROLL COKLAT", "SN01"}, {"YEOS CHRYSANTHEMUM 250ML", "MI01"},
    {"UPTRAND SUSU KEDELAI", "MI01"}, {"TEH BOTOL SOSRO 450ML", "MI01"},
    {"SILVER QUEEN 65G", "SN01"}, {"MUNCHYS LEXUS 200G", "SN01"},
    {"KWACI REBO 150G", "SN01"}, {"BOROBUDUR WAFER 100G", "SN01"},
    {"ORGANIK BERAS MERAH 1KG", "MB01"}, {"REGAL MARIE 230G", "SN01"},
    {"RIA SNACK JAGUNG", "SN01"}, {"JULIES PEANUT BUTTER", "SN01"},
    {"KERKHOF WAFER 150G", "SN01"}, {"HUP SENG CREAM CRACKER", "SN01"},
    {"FAVORIT KACANG 200G", "SN01"}, {"EGOIST CHOCO WAFER", "SN01"},
    {"WE CARE TISU 250S", "TL01"}, {"TROPICANA SLIM 50S", "SF01"},
    {"KOKO KRUNCH 170G", "MB01"}, {"UPTREND JUS JERUK", "MI01"},
    {"SUSU ETAWA BUBUK 200G", "SF01"}, {"LEXUS SANDWICH 190G", "SN01"},
    {"SUSU KAMBING BUBUK 250G", "SF01"}, {"SIRUP MARJAN 460ML", "MI01"},
    {"DODOL GARUT 250G", "SN01"}, {"NIPLE TOPLES ISI 12", "PL01"},
    {"ORGANIC CHIA SEED 200G", "MB01"}, {"IGCO GREEN TEA", "MI01"},
    {"IGC0 KOPI HITAM", "MI01"}, {"TEPUNG BERAS 500G", "KM01"},
    {"SNICKERS 51G", "SN01"}, {"PAGODA PASTILES 20G", "SN01"},
    {"FITBAR FRUIT 22G", "SN01"}, {"RICOLA HERB CANDY 40G", "SN01"},
    {"RICHOLAND JELLY", "SN01"}, {"FISHERMANS FRIEND 25G", "SN01"},
    {"M&M PEANUT 45G", "SN01"}, {"BEBELOVE 1 400G", "SF01"},
    {"S-26 PROMIL GOLD 400G", "SF01"}, {"NATURA SUSU SOYA", "SF01"},
    {"NAN HA 1 400G", "SF01"}, {"NUTRIBABY ROYAL 400G", "SF01"},
    {"NAN 1 PRO 400G", "SF01"}, {"SGM SOYA 1-5 400G", "SF01"},
    {"SGM 1 ANANDA 400G", "SF01"},

    // Barcodes with 00000 at characters 9 to 13, and ones too short for it.
    {"JB BABY SHAMPOO 200ML", "TL01", "8991234500000"},  // rule 9, then 42
    {"MAMAMIA POPOK L 18S", "PP01", "8997777700000"},    // rule 42, then 46
    {"AQUA GALON 19L", "MI01", "8990000000000"},
    {"KAPAS BULAT 50G", "TL01", "12345"},
    {"TISU MAKAN 50S", "KM01", "899123400000"},  // 12 characters
    // Assignments: repeated barcode (lower record wins), KODE longer and shorter than M_VEND.
    {"BISKUIT ROMA KELAPA", "SN01", "8996001600011", "9030XY"},
    {"SUSU ULTRA COKLAT 250ML", "MI01", "8998009010019", "9021AB"},
    {"GULA PASIR 1KG", "KM01", "8992002000013", "77"},
    {"SABUN BAYI SUSU 75G", "PL01", "8993003000018", "9012"},  // group, assignment, rule
    {"HANDUK MANDI BAYI", "HD01", "8993003000025", "9013"},    // group, then assignment
    {"PIGEON BOTOL 240ML", "BS01", "8993003000032", "9019"},   // assignment, then rule
    // Groups that are missing, blank, repeated or deleted.
    {"INDOMIE GORENG", "XX99"}, {"KECAP BANGO 220ML", "    "},
    {"KAOS KAKI BAYI 3PCS", "DP01"}, {"BAJU RENANG ANAK", "DL01"},
    // Near misses of the rules.
    {"JAMBU AIR MERAH 1KG", "MB01"}, {"JAMBU", "MB01"}, {"JAMBUX SARI BUAH 250ML", "MI01"},
    {"TOPI PANTAI", "TP01"}, {"TOPIX SNAPBACK ANAK", "SN01"}, {"TOPIX PELANGI", "TP02"},
    {"TOPI LUCU", "TP03"}, {"IGCX TEH", "MI01"}, {"MINYAK CACAPX 30ML", "TL01"},
    {"MINYAK CAPLANG 60ML", "OB01"}, {"JB", "TL01"}, {"JBCREAM 50G", "TL01"},
    {"MILNA", "MB01"}, {"MILNAX BISKUIT", "MB01"}, {"TEH", "MI01"},
    {"jb cream 50g", "TL01"}, {"pigeon botol 240ml", "PL01"}, {"dancow 1+ 800g", "SF01"},
    {"mamy poko s 40s", "PP01"}, {"Zwitsal Baby Bath 300ML", "TL01"},
    {" JB CREAM 50G", "TL01"},
    // Deleted items are recoded like all others.
    {"DOT BAYI LAMA", "PL01", {}, {}, true}, {"BAJU BAYI LAMA", "BJ01", {}, {}, true},
    {"SUSU BUBUK LAMA", "SF01", {}, {}, true},

    // Decided by their group only.
    {"SINGLET BAYI 3PCS", "SG01"}, {"CELANA PENDEK ANAK", "CL01"},
    {"SEPATU BAYI RAJUT", "SP01"}, {"BEDONG BAYI FLANEL", "BG01"},
    {"SELIMUT BAYI", "SM01"}, {"GENDONGAN KAIN", "GD01"}, {"STROLLER LIPAT", "ST01"},
    {"TAS BAYI RANSEL", "TS01"}, {"KASUR BAYI LIPAT", "KR01"}, {"BANTAL PEANG", "BT01"},
    {"KELAMBU BAYI", "KL01"}, {"SLABER BAYI 3PCS", "SB01"}, {"GURITA BAYI", "GR01"},
    {"SISIR BAYI", "SS01"}, {"WASLAP BAYI 6PCS", "WS01"}, {"BOUNCER GOYANG", "BC01"},
    {"CARSEAT ANAK", "CS01"}, {"JUMPER BAYI", "JP01"}, {"DRESS ANAK", "DR01"},
    {"GIFT SET BAYI", "GF01"}, {"MAINAN KERINCINGAN", "MN01"}, {"PARFUM BAYI 100ML", "PF01"},
    {"BABY WALKER", "BW01"}, {"BAK MANDI BAYI", "BM01"}, {"AKSESORIS JEPIT", "AK01"},
    {"SETELAN BAYI", "SL01"}, {"SARUNG TANGAN BAYI", "SR01"}, {"TEMPAT BEDAK", "TB01"},
    {"RAS BOTOL", "RS01"}, {"SIKAT BOTOL", "SK01"}, {"BANDANA ANAK", "BD01"},
    {"BAJU KAOS BAYI", "BJ01"}, {"HANDUK KECIL", "HD01"}, {"CD BAYI 3PCS", "CD01"},
    {"CD BOY 3PCS", "CD02"},
    // Decided by nothing but the default.
    {"CHITATO SAPI PANGGANG 68G", "SN01"}, {"TARO NET 70G", "SN01"},
    {"POCARI SWEAT 500ML", "MI01"}, {"YAKULT 5S", "MI01"}, {"SARDEN ABC 155G", "KM01"},
    {"BERAS PANDAN 5KG", "KM01"}, {"MINYAK GORENG 2L", "KM01"}, {"TISSUE PASEO 250S", "TL01"},
    {"PASTA GIGI ANAK", "TL01"}, {"BEDAK BAYI 100G", "TL01"}, {"CUTTON BUD 100S", "TL01"},
    {"TERMOMETER DIGITAL", "OB01"}, {"PLESTER LUKA 10S", "OB01"},
    {"VITAMIN ANAK SIRUP", "OB01"}, {"ROTI TAWAR", "MB01"}, {"BUBUR BAYI INSTAN", "MB01"},
    {"SEREAL ANAK", "MB01"},
};

// Assignments that no catalog item carries itself. Two repeat an item's barcode at a higher
// record, and the lower record wins. BISKUIT ROMA KELAPA therefore keeps 9030XY rather than 9031,
// and SUSU ULTRA COKLAT 250ML keeps 9021AB rather than 9022. No catalog item has the barcodes
// 8990000000017 or 8999999999994, so those two are loaded but never found for an item.
constexpr DemoAssignment kExtraAssignments[] = {
    {"8990000000017", "9040"},  // no item carries it
    {"8996001600011", "9031"},  // repeats BISKUIT ROMA's barcode at a higher record
    {"8999999999994", "9041XX"},
    {"8998009010019", "9022"},  // repeats SUSU ULTRA's
};

// Six codes of three lengths, four, six and two characters; 9012, 9013 and 9019 are also the KODE
// values that three catalog items carry.
constexpr std::array<std::string_view, 6> kAssignmentCodes = {"9012", "9013", "9019",
                                                             "9020XY", "9030", "88"};

// Twelve upper-case endings for item names, ranging from one character (S, M, L) to six (REFILL,
// PROMO is five).
constexpr std::array<std::string_view, 12> kNameEndings = {
    "50G", "100G", "200ML", "S", "M", "L", "XL", "2PCS", "REFILL", "PROMO", "ECO", "PLUS"};

}  // namespace

// Items whose group is XX99 or four blanks find no group, so only an assignment or a rule can move
// them off the default. DL01 is deleted, but a seek still reaches it, so BAJU RENANG ANAK is
// judged on that group's name like any other.
std::span<const DemoGroup> demoGroups() { return kGroups; }
// Each item gives a name and a group code, then optionally a barcode, a KODE assigned to that
// barcode, and a deleted flag. Later steps overwrite earlier ones: default, group, assignment,
// then each matching rule in order. So SABUN BAYI SUSU 75G passes through all four and ends with a
// rule's code, and HANDUK MANDI BAYI ends with 9013. Rules compare case-sensitively from character
// 1 with blanks counted, so jb cream 50g and " JB CREAM 50G" miss.
std::span<const DemoItem> demoCatalog() { return kItems; }
// Barcode rules over characters 9 to 13 need at least 13 characters, so 12345 and the 12-character
// 899123400000 can never match them. JB BABY SHAMPOO 200ML matches rules 9 and 42, and since the
// later match overwrites, rule 42 decides.
std::span<const DemoAssignment> demoExtraAssignments() { return kExtraAssignments; }
std::span<const std::string_view> demoAssignmentCodes() { return kAssignmentCodes; }
std::span<const std::string_view> demoNameEndings() { return kNameEndings; }

}  // namespace pos
