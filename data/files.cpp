// The field lists and index lists of every table (see files.h).
#include "data/files.h"

#include <array>
#include <cassert>

#include "base/text.h"
#include "data/paths.h"

namespace vx::data {
namespace {

// Holds the database layout of the program as constant data and answers questions about it. Each
// table has a field list and, where its index names are fixed, an index list; kTables ties these
// to a file name, an alias and a directory, one row per TableId. Spec goes straight to a row by
// id, FindSpec searches the rows by file name, and the members of TableSpec then walk the row's
// field list. The index functions copy names and keys out of the same rows, except for the chart,
// whose file names are formed from its name at run time. Nothing here changes after start-up or
// opens a file.
constexpr FieldType C = FieldType::character;
// The width of a numeric field counts the decimal point, the decimals and a minus sign. N 14,2
// therefore reaches 99999999999.99, and one digit less when negative; N 5,2 reaches 99.99.
constexpr FieldType N = FieldType::numeric;
constexpr FieldType D = FieldType::date;
constexpr FieldType M = FieldType::memo;

// Widths the data model leaves open: amounts and balances N 14,2, running
// numbers N 6, document numbers C 8, texts C 25.

constexpr FieldSpec kMandantFields[] = {
    {"NUMMER", C, 2}, {"NAME", C, 28},    {"STRASSE", C, 28},  {"PLZ", C, 6},
    {"ORT", C, 28},   {"TELEFON", C, 20}, {"POSTFACH", C, 10}, {"TELEFAX", C, 20},
    {"BANK", C, 25},  {"BLZ", C, 10},     {"KTONR", C, 12},
};
constexpr IndexSpec kMandantIndexes[] = {mandant::kByNummer, mandant::kByName};

// NUMMER has the width of NUMMER in MANDANT, and RAHMEN that of RAHMNAME in KR. Change such pairs
// together, or a value from one table no longer fits the other.
constexpr FieldSpec kJahrgangFields[] = {{"NUMMER", C, 2}, {"JAHR", C, 4}, {"RAHMEN", C, 8}};
constexpr IndexSpec kJahrgangIndexes[] = {jahrgang::kByNummer, jahrgang::kByJahr};

// "DATEV-03" fills the eight columns completely.
constexpr FieldSpec kKrFields[] = {{"RAHMNAME", C, 8}};
constexpr IndexSpec kKrIndexes[] = {kr::kByName};

// AB, a one-character flag, and AB1 to AB13 are separate fields. There are 13 AB amounts but only
// 12 SALDO amounts, because AB13 is the balance after December. The record comes to 421 bytes.
// Each chart file has this structure, so a change here affects all of them.
constexpr FieldSpec kKontenFields[] = {
    {"KONTONR", C, 6},     {"KONTO", C, 25},      {"ART", C, 1},        {"NEGATIV", C, 1},
    {"MARKIERT", C, 1},    {"BEST_NR", N, 6},     {"EB", N, 14, 2},     {"UMSATZ", N, 14, 2},
    {"AB", C, 1},          {"AB1", N, 14, 2},     {"AB2", N, 14, 2},    {"AB3", N, 14, 2},
    {"AB4", N, 14, 2},     {"AB5", N, 14, 2},     {"AB6", N, 14, 2},    {"AB7", N, 14, 2},
    {"AB8", N, 14, 2},     {"AB9", N, 14, 2},     {"AB10", N, 14, 2},   {"AB11", N, 14, 2},
    {"AB12", N, 14, 2},    {"AB13", N, 14, 2},    {"SALDO1", N, 14, 2}, {"SALDO2", N, 14, 2},
    {"SALDO3", N, 14, 2},  {"SALDO4", N, 14, 2},  {"SALDO5", N, 14, 2}, {"SALDO6", N, 14, 2},
    {"SALDO7", N, 14, 2},  {"SALDO8", N, 14, 2},  {"SALDO9", N, 14, 2}, {"SALDO10", N, 14, 2},
    {"SALDO11", N, 14, 2}, {"SALDO12", N, 14, 2}, {"GEBUCHT", C, 1},
};

constexpr FieldSpec kSteuerFields[] = {
    {"MATCH", C, 2}, {"A_SATZ", N, 5, 2}, {"BEMERKUNG", C, 25},
    {"DATUM", D, 8}, {"N_SATZ", N, 5, 2},
};
constexpr IndexSpec kSteuerIndexes[] = {steuer::kByMatch};

// Printer sequences are expression texts ("chr(27)+chr(69)"); 80 columns
// hold the longest sequences of the shipped printers with room to spare.
constexpr uint8_t kSequenceWidth = 80;

// DRUCKER and DRU_CKER are two different fields, 4 and 30 wide; a search for one does not find the
// other.
constexpr FieldSpec kParam01Fields[] = {
    {"BELEG_NR", C, 128},  // room for a salted password hash
    {"BRUTTO", C, 1},
    {"BERECHNEN", C, 1},
    {"TRENNZ", C, 1},
    {"INFO", C, 1},
    {"SOUND", C, 1},
    {"WARTEN", C, 1},
    {"PR_PRUEF", C, 1},
    {"BRIEFKOPF", C, 1},
    {"LAENGE", N, 2},
    {"DRUCKER", C, 4},
    {"DRU_CKER", C, 30},
    {"LINKS_RAND", N, 2},
    {"RECHTS", N, 2},
    {"GWG", N, 10, 2},
    {"WAEHRUNG", C, 4},
    {"UST", C, 5},
    {"VST", C, 5},
    {"GRAFIK1", C, 1},
    {"GRAFIK2", C, 1},
    {"INIT", C, kSequenceWidth},
    {"FETTEIN", C, kSequenceWidth},
    {"FETTAUS", C, kSequenceWidth},
    {"SCHMALEIN", C, kSequenceWidth},
    {"SCHMALAUS", C, kSequenceWidth},
    {"BREITEIN", C, kSequenceWidth},
    {"BREITAUS", C, kSequenceWidth},
    {"SCHOENEIN", C, kSequenceWidth},
    {"SCHOENAUS", C, kSequenceWidth},
    {"AKTIVIERT", C, 1},
    {"PFAD", C, 60},
    {"ERL_KTO", C, 6},
    {"LFDAUFNR", N, 5},
};

// The sequences are as wide as those of PARAM01, so a text from one table fits the other. Most
// names differ, though (FETT_EIN here, FETTEIN there), so values can't be carried over by field
// name alone.
constexpr FieldSpec kDruparaFields[] = {
    {"DRUCKER", C, 30},
    {"INIT", C, kSequenceWidth},
    {"FETT_EIN", C, kSequenceWidth},
    {"FETT_AUS", C, kSequenceWidth},
    {"BREIT_EIN", C, kSequenceWidth},
    {"BREIT_AUS", C, kSequenceWidth},
    {"SCHMAL_EIN", C, kSequenceWidth},
    {"SCHMAL_AUS", C, kSequenceWidth},
    {"NLQ_EIN", C, kSequenceWidth},
    {"NLQ_AUS", C, kSequenceWidth},
};
constexpr IndexSpec kDruparaIndexes[] = {drupara::kByDrucker};

// The 10 is not the length of the help text: a memo field keeps only a ten-digit block number in
// the DBF record, and the text itself lies in the DBT file.
constexpr FieldSpec kHilfeFields[] = {{"HILFSNAME", C, 40}, {"HILFE", M, 10}};
constexpr IndexSpec kHilfeIndexes[] = {hilfe::kByName};

// Fixed by the hand-over with VX-Auftrag: exactly these fields in this order.
constexpr FieldSpec kVxaufFields[] = {
    {"MARKIERT", C, 1},  {"AUFNR", C, 10},  {"RECNR", C, 20}, {"KUNDNR", C, 15}, {"AUFDATUM", D, 8},
    {"PREIS", N, 12, 2}, {"SATZ", N, 5, 2}, {"STATUS", C, 2}, {"SU_REC", C, 6},  {"KUNAME", C, 25},
};
constexpr IndexSpec kVxaufIndexes[] = {vxauf::kByAufnr};

// KASSE, ANLAGE and VERRECH are as wide as KONTONR in the chart, so a full account number fits.
constexpr FieldSpec kNummerFields[] = {
    {"AUTOMATIK", C, 1}, {"TRENNUNG", C, 1},  {"NULLEN", C, 1},   {"ZAEHLER", N, 8},
    {"ABELEG", C, 2},    {"ABELEG_NR", N, 6}, {"EBELEG", C, 2},   {"EBELEG_NR", N, 6},
    {"GBELEG", C, 2},    {"GBELEG_NR", N, 6}, {"KASSE", C, 6},    {"ANLAGE", C, 6},
    {"VERRECH", C, 6},   {"OPOS", N, 6},      {"MERK_DAT", D, 8},
};

// The fixed texts of the journal set lower limits for these widths: "-- AB --" needs all 8 columns
// of BELEG, "Anlage" and "------" all 6 of GEGEN, and "Anfangsbestands-Buchung" 23 of the 25 of
// TEXT.
constexpr FieldSpec kBuchenFields[] = {
    {"KONTONR", C, 6},    {"DATUM", D, 8},        {"BELEG", C, 8},        {"TEXT", C, 25},
    {"BETRAG", N, 14, 2}, {"BETRAG_N", N, 14, 2}, {"BETRAG_S", N, 14, 2}, {"STEUERSATZ", C, 2},
    {"GEGEN", C, 6},      {"OP", N, 6},           {"BESTAND", N, 6},      {"AV", N, 6},
    {"MWST_AEND", C, 1},
};
// Code that switches the controlling index counts positions in this list, so add a new index at
// the end; inserting one earlier would shift the numbers of those after it.
constexpr IndexSpec kBuchenIndexes[] = {buchen::kByKontonr, buchen::kByDatum, buchen::kByOp,
                                        buchen::kByBestand};

// KONTONR must stay at least 6 wide for the marker "Teilz." as well as for account numbers. AUFNR,
// STAT and SUREC_NR have the widths of AUFNR, STATUS and SU_REC in VXAUF.
constexpr FieldSpec kOffpostFields[] = {
    {"KONTONR", C, 6},    {"DATUM", D, 8},      {"BELEG", C, 8},
    {"TEXT", C, 25},      {"BETRAG", N, 14, 2}, {"TEILSUMME", N, 14, 2},
    {"STEUERSATZ", C, 2}, {"A_SATZ", N, 5, 2},  {"GEGEN", C, 6},
    {"AR", C, 1},         {"OFFEN", N, 6},      {"SATZNUMMER", N, 6},
    {"TEIL", C, 1},       {"VERBOT", C, 1},     {"AUFNR", C, 10},
    {"STAT", C, 2},       {"SUREC_NR", C, 6},
};
constexpr IndexSpec kOffpostIndexes[] = {offpost::kByKontonr, offpost::kByDatum,
                                         offpost::kBySatznummer, offpost::kByOffen};

// SONDER_AB1 already uses the ten characters a DBF field name may have, so this series can't go on
// to two-digit numbers.
constexpr FieldSpec kAnlagenFields[] = {
    {"BUCH_NR", N, 6},
    {"KONTONR", C, 6},
    {"DATUM", D, 8},
    {"AN_DATUM", D, 8},
    {"BELEG", C, 8},
    {"TEXT", C, 25},
    {"BETRAG", N, 14, 2},
    {"BETRAG_N", N, 14, 2},
    {"BETRAG_S", N, 14, 2},
    {"STEUERSATZ", C, 2},
    {"GEGEN", C, 6},
    {"MWST_AEND", C, 1},
    {"AFA_ART", N, 1},
    {"UR_AFA", N, 1},
    {"AFA_SATZ", N, 5, 2},
    {"ND", N, 3},
    {"GWG", C, 1},
    {"SIEBEN_G", C, 1},
    {"SONDER_AB1", N, 14, 2},
    {"SONDER_AB2", N, 14, 2},
    {"SONDER_AB3", N, 14, 2},
    {"SONDER_AB4", N, 14, 2},
    {"SUMME_AFA", N, 14, 2},
    {"RESTWERT", N, 14, 2},
    {"REST_AFA", N, 14, 2},
    {"NEU_BETRAG", N, 14, 2},
    {"GEBUCHT", C, 1},
    {"LOESCHEN", N, 1},
    {"PASSE_AFA", N, 1},
};
constexpr IndexSpec kAnlagenIndexes[] = {anlagen::kByKontonr, anlagen::kByDatum,
                                         anlagen::kByBuchNr};

// These six fields have the same names, types and widths as in BUCHEN, so a macro's values fit a
// journal line uncut.
constexpr FieldSpec kMakroFields[] = {
    {"KONTONR", C, 6},    {"DATUM", D, 8},      {"TEXT", C, 25},
    {"BETRAG", N, 14, 2}, {"STEUERSATZ", C, 2}, {"GEGEN", C, 6},
};
constexpr IndexSpec kMakroIndexes[] = {makro::kByText, makro::kByKontonr};

// Four series of twelve monthly amounts, reached by name through Vst, Eink, Ust and Verk. The 48
// amounts take 672 bytes; with MATCH, SATZ and the deletion flag the record is 680 bytes long.
constexpr FieldSpec kMandStFields[] = {
    {"MATCH", C, 2},      {"SATZ", N, 5, 2},    {"VST1", N, 14, 2},  {"VST2", N, 14, 2},
    {"VST3", N, 14, 2},   {"VST4", N, 14, 2},   {"VST5", N, 14, 2},  {"VST6", N, 14, 2},
    {"VST7", N, 14, 2},   {"VST8", N, 14, 2},   {"VST9", N, 14, 2},  {"VST10", N, 14, 2},
    {"VST11", N, 14, 2},  {"VST12", N, 14, 2},  {"EINK1", N, 14, 2}, {"EINK2", N, 14, 2},
    {"EINK3", N, 14, 2},  {"EINK4", N, 14, 2},  {"EINK5", N, 14, 2}, {"EINK6", N, 14, 2},
    {"EINK7", N, 14, 2},  {"EINK8", N, 14, 2},  {"EINK9", N, 14, 2}, {"EINK10", N, 14, 2},
    {"EINK11", N, 14, 2}, {"EINK12", N, 14, 2}, {"UST1", N, 14, 2},  {"UST2", N, 14, 2},
    {"UST3", N, 14, 2},   {"UST4", N, 14, 2},   {"UST5", N, 14, 2},  {"UST6", N, 14, 2},
    {"UST7", N, 14, 2},   {"UST8", N, 14, 2},   {"UST9", N, 14, 2},  {"UST10", N, 14, 2},
    {"UST11", N, 14, 2},  {"UST12", N, 14, 2},  {"VERK1", N, 14, 2}, {"VERK2", N, 14, 2},
    {"VERK3", N, 14, 2},  {"VERK4", N, 14, 2},  {"VERK5", N, 14, 2}, {"VERK6", N, 14, 2},
    {"VERK7", N, 14, 2},  {"VERK8", N, 14, 2},  {"VERK9", N, 14, 2}, {"VERK10", N, 14, 2},
    {"VERK11", N, 14, 2}, {"VERK12", N, 14, 2},
};
constexpr IndexSpec kMandStIndexes[] = {mand_st::kByMatch};

// Fixed by the balance correction: four decimals for the running sums.
constexpr FieldSpec kKorrektFields[] = {
    {"KONTONR", C, 6},      {"KONTOBEZ", C, 25},    {"ANFANG", N, 16, 4},   {"UMSATZ1", N, 16, 4},
    {"UMSATZ2", N, 16, 4},  {"UMSATZ3", N, 16, 4},  {"UMSATZ4", N, 16, 4},  {"UMSATZ5", N, 16, 4},
    {"UMSATZ6", N, 16, 4},  {"UMSATZ7", N, 16, 4},  {"UMSATZ8", N, 16, 4},  {"UMSATZ9", N, 16, 4},
    {"UMSATZ10", N, 16, 4}, {"UMSATZ11", N, 16, 4}, {"UMSATZ12", N, 16, 4},
};

// PROZENT is 6 wide so that 100.00 fits.
constexpr FieldSpec kAfarechtFields[] = {
    {"REGEL", C, 10},      {"VON", D, 8},         {"BIS", D, 8},   {"FAKTOR", N, 4, 1},
    {"PROZENT", N, 6, 2},  {"BETR_VON", N, 10, 2}, {"BETR_BIS", N, 10, 2}, {"TEXT", C, 34},
    {"QUELLE", C, 90},     {"Q_DATUM", D, 8},
};

constexpr FieldSpec kKennzahlFields[] = {
    {"MATCH", C, 2}, {"SATZ", N, 5, 2}, {"KZ_UMSATZ", C, 3}, {"KZ_STEUER", C, 3}, {"BEMERKUNG", C, 40},
};

constexpr FieldSpec kEuerzuoFields[] = {{"KONTONR", C, 6}, {"KZ", C, 7}};

// Stands for "no fixed index files"; loops over it simply do nothing.
constexpr std::span<const IndexSpec> kNone{};

// A row's position must equal the value of its TableId, since Spec uses the id as subscript; a new
// table needs its enumerator, its row at the same place and a larger array size. The alias may
// differ from the file name, as with STEUER.DBF opened as MATCH. Rows that leave out the last
// value count as shipped.
const std::array<TableSpec, 19> kTables = {{
    {TableId::mandant, mandant::kFile, "MANDANT", Place::program, kMandantFields, kMandantIndexes},
    {TableId::jahrgang, jahrgang::kFile, "JAHRGANG", Place::program, kJahrgangFields,
     kJahrgangIndexes},
    {TableId::kr, kr::kFile, "KR", Place::program, kKrFields, kKrIndexes},
    // The chart's indexes are named after the chart (IndexesOf).
    {TableId::konten, konten::kFile, "KONTEN", Place::program, kKontenFields, kNone},
    {TableId::steuer, steuer::kFile, "MATCH", Place::program, kSteuerFields, kSteuerIndexes},
    {TableId::param01, param01::kFile, "PARAM01", Place::program, kParam01Fields, kNone},
    {TableId::drupara, drupara::kFile, drupara::kAlias, Place::program, kDruparaFields,
     kDruparaIndexes},
    {TableId::hilfe, hilfe::kFile, "HILFE", Place::program, kHilfeFields, kHilfeIndexes},
    {TableId::vxauf, vxauf::kFile, "VXAUF", Place::program, kVxaufFields, kVxaufIndexes, false},
    {TableId::nummer, nummer::kFile, "NUMMER", Place::year, kNummerFields, kNone},
    {TableId::buchen, buchen::kFile, "BUCHEN", Place::year, kBuchenFields, kBuchenIndexes},
    {TableId::offpost, offpost::kFile, "OFFPOST", Place::year, kOffpostFields, kOffpostIndexes},
    {TableId::anlagen, anlagen::kFile, anlagen::kAlias, Place::year, kAnlagenFields,
     kAnlagenIndexes},
    {TableId::makro, makro::kFile, "MAKRO", Place::year, kMakroFields, kMakroIndexes},
    {TableId::mand_st, mand_st::kFile, "MAND_ST", Place::year, kMandStFields, kMandStIndexes},
    {TableId::korrekt, korrekt::kFile, "KORREKT", Place::year, kKorrektFields, kNone, false},
    {TableId::afarecht, afarecht::kFile, "AFARECHT", Place::program, kAfarechtFields, kNone},
    {TableId::kennzahl, kennzahl::kFile, "KENNZAHL", Place::program, kKennzahlFields, kNone},
    {TableId::euerzuo, euerzuo::kFile, "EUERZUO", Place::year, kEuerzuoFields, kNone, false},
}};

}  // namespace

// Of the tables above, only HILFE has a memo field and gives true.
bool TableSpec::HasMemo() const {
  for (const FieldSpec& f : fields) {
    if (f.type == FieldType::memo) return true;
  }
  return false;
}

// The result points into the table's static field list, so it stays valid and must not be freed.
// Check it for nullptr, for instance when a numbered name goes past the end of its series.
const FieldSpec* TableSpec::Find(std::string_view field_name) const {
  for (const FieldSpec& f : fields) {
    if (EqualsNoCase(f.name, field_name)) return &f;
  }
  return nullptr;
}

int TableSpec::RecordLength() const {
  // Decimals are not added, being part of the width already. JAHRGANG gives 1 + 2 + 4 + 8 = 15.
  int length = 1;
  for (const FieldSpec& f : fields) length += f.length;
  return length;
}

const TableSpec& Spec(TableId id) {
  const TableSpec& spec = kTables[static_cast<size_t>(id)];
  // Catches rows and enumerators that have drifted apart, but only in builds with assertions on.
  // The subscript itself is not range-checked, so id must be a real enumerator.
  assert(spec.id == id);
  return spec;
}

std::span<const TableSpec> AllTables() { return kTables; }

const TableSpec* FindSpec(std::string_view file) {
  for (const TableSpec& spec : kTables) {
    // The stem is the name up to the dot, so "buchen" and "Buchen.dbf" both find BUCHEN.DBF, and
    // "korrekt" finds KORREKT.TMP. A different extension, such as "BUCHEN.NTX", matches neither
    // form.
    std::string_view stem = spec.file.substr(0, spec.file.find('.'));
    if (EqualsNoCase(spec.file, file) || EqualsNoCase(stem, file)) return &spec;
  }
  return nullptr;
}

std::vector<std::string> IndexFilesOf(Place place) {
  std::vector<std::string> out;
  for (const TableSpec& t : AllTables()) {
    // The shipped flag plays no part here: the index of VXAUF is listed although no template ships
    // that table. Place::year yields 14 names, the same set as kYearIndexCheck.
    if (t.place != place) continue;
    for (const IndexSpec& i : t.indexes) out.emplace_back(i.file);
  }
  return out;
}

std::vector<IndexRef> IndexesOf(TableId id, std::string_view chart_name) {
  std::vector<IndexRef> out;
  if (id == TableId::konten) {
    std::array<std::string, 4> files = ChartIndexFiles(chart_name);
    // File names and keys are paired by position, so ChartIndexFiles and kIndexKeys must keep the
    // same order; otherwise an index would be built with another one's key.
    for (int i = 0; i < 4; ++i) out.push_back({files[i], std::string(konten::kIndexKeys[i])});
    return out;
  }
  for (const IndexSpec& index : Spec(id).indexes) {
    out.push_back({std::string(index.file), std::string(index.key)});
  }
  return out;
}

std::string DatIndex(Date date) {
  // The blanks keep the key at its fixed width of six, and sort ahead of any digit, so undated
  // records come first.
  if (date.empty()) return std::string(6, ' ');
  std::string ymd = date.Dtos();  // YYYYMMDD
  // Skips the two century digits: "19991231" becomes "991231".
  return ymd.substr(2, 6);
}

std::string NumberedField(std::string_view stem, int n) {
  // The limit is wider than any one series: 13 is right for "AB" but names no field with "SALDO",
  // and this check lets both pass. Numbers are not zero-padded, so month 7 gives "SALDO7", as in
  // the field lists.
  assert(n >= 1 && n <= 99);
  return std::string(stem) + std::to_string(n);
}

}  // namespace vx::data
