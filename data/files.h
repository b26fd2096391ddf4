// The data model: every table of the program with its file name, its fields
// (name, type, width, decimals), its index files with their key expressions in
// opening order, and where it lives (program directory or year directory).
//
// Every subsystem names files, fields and indexes through this header, so a
// typo is a compile error and a width is decided in one place. Field names are
// upper case as stored in the DBF header; index key expressions are the texts
// the expression language compiles ("upper(kontonr)", "dat_index(datum)").
//
// The field lists with their widths are the arrays of files.cpp, one per
// table. Monthly fields ("SALDO" + month and so on) are named by the
// functions at the end of each table's namespace.
//
// Chart files are named after the chart ("DATEV-03.DBF") and use the
// structure of KONTEN.DBF; their four index names come from the chart name
// (see ChartIndexes() in data/paths.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"

namespace vx::data {

enum class FieldType : char {
  character = 'C',
  numeric = 'N',
  date = 'D',
  logical = 'L',
  memo = 'M',
};

// One column of a table. Invariant: length and decimals fit the type
// (FieldFits in data/table.h).
struct FieldSpec {
  std::string_view name;
  FieldType type;
  uint8_t length;
  uint8_t decimals = 0;
};

// One index file: its file name and key expression.
struct IndexSpec {
  std::string_view file;
  std::string_view key;
};

// An index whose file name is formed at run time (the chart indexes).
struct IndexRef {
  std::string file;
  std::string key;
};

// Where a table lives.
enum class Place {
  program,  // the program directory only (the master files)
  year,     // one per year directory (NN/YYYY); the empty template of the
            // same name lies in the program directory
};

enum class TableId {
  mandant,
  jahrgang,
  kr,
  konten,  // template of every chart file (and the structure of each chart)
  steuer,
  param01,
  drupara,
  hilfe,
  vxauf,
  nummer,
  buchen,
  offpost,
  anlagen,
  makro,
  mand_st,
  korrekt,  // KORREKT.TMP, the work file of the balance correction
  afarecht,
  kennzahl,  // KENNZAHL.DBF, tax codes to the Kennzahlen of the VAT return form
  euerzuo,   // EUERZUO.DBF, the year's accounts to the lines of the Anlage EÜR
};

// The description of one table. Invariant: fields is non-empty; indexes are
// in opening order (which fixes the order numbers used to switch the
// controlling index).
struct TableSpec {
  TableId id;
  std::string_view file;   // upper case with extension, e.g. "BUCHEN.DBF"
  std::string_view alias;  // alias it is opened under by default
  Place place;
  std::span<const FieldSpec> fields;
  std::span<const IndexSpec> indexes;
  // False for the tables the program creates itself (the transfer file,
  // work files, the year's assignment of accounts to the tax form): no
  // template ships them.
  bool shipped = true;

  bool HasMemo() const;
  // The field of that name (case-insensitive), or nullptr.
  const FieldSpec* Find(std::string_view field_name) const;
  // 1 (deletion flag) + the sum of the field widths.
  int RecordLength() const;
};

// The table description. Every TableId has one.
const TableSpec& Spec(TableId id);
// All tables, in TableId order.
std::span<const TableSpec> AllTables();
// The table whose file name (any case, with or without ".DBF") is `file`,
// or nullptr. Chart files are not found here (their names are data).
const TableSpec* FindSpec(std::string_view file);

// The index files a table is opened with, in opening order. For the chart
// (TableId::konten) `chart_name` gives the index names; other tables ignore it.
std::vector<IndexRef> IndexesOf(TableId id, std::string_view chart_name = {});

// The index files of the tables of `place`, in table order and each
// table's opening order; the chart's (named at run time) are not among them.
std::vector<std::string> IndexFilesOf(Place place);

// The date key of every date index (DAT_INDEX): two-digit year, month and
// day, "991231" for 31.12.1999; six blanks for the empty date.
std::string DatIndex(Date date);

// "SALDO" + month etc.: the name of a monthly field ("SALDO7").
// REQUIRES: 1 <= n <= 99.
std::string NumberedField(std::string_view stem, int n);

// ---------------------------------------------------------------------------
// Program directory.

namespace mandant {  // MANDANT.DBF: one record per client
inline constexpr std::string_view kFile = "MANDANT.DBF";
inline constexpr std::string_view kNummer = "NUMMER";  // C 2, "01".."99"
inline constexpr std::string_view kName = "NAME";
inline constexpr std::string_view kStrasse = "STRASSE";
inline constexpr std::string_view kPlz = "PLZ";
inline constexpr std::string_view kOrt = "ORT";
inline constexpr std::string_view kTelefon = "TELEFON";
inline constexpr std::string_view kPostfach = "POSTFACH";
inline constexpr std::string_view kTelefax = "TELEFAX";
inline constexpr std::string_view kBank = "BANK";
inline constexpr std::string_view kBlz = "BLZ";
inline constexpr std::string_view kKtonr = "KTONR";
inline constexpr IndexSpec kByNummer{"NUMMER.NTX", "nummer"};
inline constexpr IndexSpec kByName{"NAME.NTX", "name"};
}  // namespace mandant

namespace jahrgang {  // JAHRGANG.DBF: one record per fiscal year of any client
inline constexpr std::string_view kFile = "JAHRGANG.DBF";
inline constexpr std::string_view kNummer = "NUMMER";  // C 2 client number
inline constexpr std::string_view kJahr = "JAHR";      // C 4
inline constexpr std::string_view kRahmen = "RAHMEN";  // C 8 chart name
inline constexpr IndexSpec kByNummer{"JAHRNR.NTX", "nummer"};
inline constexpr IndexSpec kByJahr{"JAHRNAME.NTX", "jahr"};
}  // namespace jahrgang

namespace kr {  // KR.DBF: the register of the charts of accounts
inline constexpr std::string_view kFile = "KR.DBF";
inline constexpr std::string_view kRahmname = "RAHMNAME";  // C 8, trimmed
inline constexpr IndexSpec kByName{"KR.NTX", "upper(rahmname)"};
// The chart every installation ships.
inline constexpr std::string_view kDatev03 = "DATEV-03";
}  // namespace kr

namespace konten {  // KONTEN.DBF: structure of every chart file
inline constexpr std::string_view kFile = "KONTEN.DBF";
inline constexpr std::string_view kYearAlias = "RAHMEN";
inline constexpr std::string_view kKontonr = "KONTONR";  // C 6
inline constexpr std::string_view kKonto = "KONTO";
inline constexpr std::string_view kArt = "ART";  // "E", "A", "G", "V"
inline constexpr std::string_view kNegativ = "NEGATIV";
inline constexpr std::string_view kMarkiert = "MARKIERT";
inline constexpr std::string_view kBestNr = "BEST_NR";
inline constexpr std::string_view kEb = "EB";
inline constexpr std::string_view kUmsatz = "UMSATZ";
inline constexpr std::string_view kAb = "AB";  // "*": has an opening balance
inline constexpr std::string_view kGebucht = "GEBUCHT";
// Index keys in opening order; file names from ChartIndexes() (data/paths.h).
inline constexpr std::string_view kIndexKeys[4] = {"upper(kontonr)", "upper(konto)", "markiert",
                                                   "best_nr"};
// MARKIERT of a marked account (CHR(16)); blank when not marked.
inline constexpr std::string_view kMark = "\x10";
// Account kinds.
inline constexpr std::string_view kIncome = "E";
inline constexpr std::string_view kExpense = "A";
inline constexpr std::string_view kMoney = "G";
inline constexpr std::string_view kAsset = "V";
// The built-in accounts by record number.
inline constexpr uint32_t kInputTaxRecord = 1;      // "161" "Vorsteuer"
inline constexpr uint32_t kOutputTaxRecord = 2;     // "171" "Umsatzsteuer"
inline constexpr uint32_t kDepreciationRecord = 3;  // "480" "Abschreibungen"
// "AB1".."AB13": balance at the start of month m (13 = after December).
inline std::string Ab(int month) { return NumberedField("AB", month); }
// "SALDO1".."SALDO12": sum of the bookings of month m.
inline std::string Saldo(int month) { return NumberedField("SALDO", month); }
}  // namespace konten

namespace steuer {  // STEUER.DBF: tax codes and rates, 22 records
inline constexpr std::string_view kFile = "STEUER.DBF";
inline constexpr std::string_view kMatch = "MATCH";  // C 2 tax code
inline constexpr std::string_view kASatz = "A_SATZ";
inline constexpr std::string_view kBemerkung = "BEMERKUNG";
inline constexpr std::string_view kDatum = "DATUM";
inline constexpr std::string_view kNSatz = "N_SATZ";
inline constexpr IndexSpec kByMatch{"MATCH.NTX", "match"};
inline constexpr int kRecords = 22;
// Records that can never be edited: code "0" and the two tax-free codes.
inline constexpr uint32_t kNoTaxRecord = 1;
inline constexpr uint32_t kTaxFreeWithInputTaxRecord = 21;  // code "20"
inline constexpr uint32_t kTaxFreeRecord = 22;              // code "21"
// The record of tax code c (here and in MAND_ST.DBF) is record c + 1; codes
// are stored right-aligned (" 7").
inline constexpr uint32_t RecordOfCode(int code) { return static_cast<uint32_t>(code) + 1; }
}  // namespace steuer

namespace param01 {  // PARAM01.DBF: the one settings record
inline constexpr std::string_view kFile = "PARAM01.DBF";
inline constexpr std::string_view kBelegNr = "BELEG_NR";  // password, transformed
inline constexpr std::string_view kBrutto = "BRUTTO";
inline constexpr std::string_view kBerechnen = "BERECHNEN";
inline constexpr std::string_view kTrennz = "TRENNZ";
inline constexpr std::string_view kInfo = "INFO";
inline constexpr std::string_view kSound = "SOUND";
inline constexpr std::string_view kWarten = "WARTEN";
inline constexpr std::string_view kPrPruef = "PR_PRUEF";
inline constexpr std::string_view kBriefkopf = "BRIEFKOPF";
inline constexpr std::string_view kLaenge = "LAENGE";
inline constexpr std::string_view kDrucker = "DRUCKER";
inline constexpr std::string_view kDruCker = "DRU_CKER";
inline constexpr std::string_view kLinksRand = "LINKS_RAND";
inline constexpr std::string_view kRechts = "RECHTS";
inline constexpr std::string_view kGwg = "GWG";
inline constexpr std::string_view kWaehrung = "WAEHRUNG";
inline constexpr std::string_view kUst = "UST";
inline constexpr std::string_view kVst = "VST";
inline constexpr std::string_view kGrafik1 = "GRAFIK1";
inline constexpr std::string_view kGrafik2 = "GRAFIK2";
inline constexpr std::string_view kInit = "INIT";
inline constexpr std::string_view kFettein = "FETTEIN";
inline constexpr std::string_view kFettaus = "FETTAUS";
inline constexpr std::string_view kSchmalein = "SCHMALEIN";
inline constexpr std::string_view kSchmalaus = "SCHMALAUS";
inline constexpr std::string_view kBreitein = "BREITEIN";
inline constexpr std::string_view kBreitaus = "BREITAUS";
inline constexpr std::string_view kSchoenein = "SCHOENEIN";
inline constexpr std::string_view kSchoenaus = "SCHOENAUS";
inline constexpr std::string_view kAktiviert = "AKTIVIERT";
inline constexpr std::string_view kPfad = "PFAD";
inline constexpr std::string_view kErlKto = "ERL_KTO";
inline constexpr std::string_view kLfdaufnr = "LFDAUFNR";
}  // namespace param01

namespace kennzahl {  // KENNZAHL.DBF: which Kennzahl of the VAT return a tax code feeds
inline constexpr std::string_view kFile = "KENNZAHL.DBF";
inline constexpr std::string_view kMatch = "MATCH";          // C 2 tax code, "**" any code with a rate
inline constexpr std::string_view kSatz = "SATZ";            // N 5,2 rate the row applies to, 0 any
inline constexpr std::string_view kKzUmsatz = "KZ_UMSATZ";   // C 3 Kennzahl of the net sales
inline constexpr std::string_view kKzSteuer = "KZ_STEUER";   // C 3 Kennzahl of the tax, blank none
inline constexpr std::string_view kBemerkung = "BEMERKUNG";  // C 40
}  // namespace kennzahl

namespace euerzuo {  // EUERZUO.DBF (year): the line of the Anlage EÜR each account feeds
inline constexpr std::string_view kFile = "EUERZUO.DBF";
inline constexpr std::string_view kKontonr = "KONTONR";  // C 6 account of the year's chart
inline constexpr std::string_view kKz = "KZ";            // C 7 box.Kennzahl ("25.150"), "-" none
}  // namespace euerzuo

namespace drupara {  // DRUPARA.DBF: printer models
inline constexpr std::string_view kFile = "DRUPARA.DBF";
inline constexpr std::string_view kAlias = "DRUCKAUSWA";
inline constexpr std::string_view kDrucker = "DRUCKER";
inline constexpr std::string_view kInit = "INIT";
inline constexpr std::string_view kFettEin = "FETT_EIN";
inline constexpr std::string_view kFettAus = "FETT_AUS";
inline constexpr std::string_view kBreitEin = "BREIT_EIN";
inline constexpr std::string_view kBreitAus = "BREIT_AUS";
inline constexpr std::string_view kSchmalEin = "SCHMAL_EIN";
inline constexpr std::string_view kSchmalAus = "SCHMAL_AUS";
inline constexpr std::string_view kNlqEin = "NLQ_EIN";
inline constexpr std::string_view kNlqAus = "NLQ_AUS";
inline constexpr IndexSpec kByDrucker{"IND_DRUC.NTX", "drucker"};
inline constexpr std::string_view kTestDrucker = "Test-Drucker";
}  // namespace drupara

namespace hilfe {  // HILFE.DBF / HILFE.DBT: help texts
inline constexpr std::string_view kFile = "HILFE.DBF";
inline constexpr std::string_view kMemoFile = "HILFE.DBT";
inline constexpr std::string_view kHilfsname = "HILFSNAME";  // in capitals
inline constexpr std::string_view kHilfe = "HILFE";          // memo
inline constexpr IndexSpec kByName{"HILFE.NTX", "upper(hilfsname)"};
inline constexpr std::string_view kIndexTopic = "INDEX ZUR HILFE";
}  // namespace hilfe

namespace vxauf {  // VXAUF.DBF: open items handed over by VX-Auftrag
inline constexpr std::string_view kFile = "VXAUF.DBF";
inline constexpr std::string_view kMarkiert = "MARKIERT";
inline constexpr std::string_view kAufnr = "AUFNR";
inline constexpr std::string_view kRecnr = "RECNR";
inline constexpr std::string_view kKundnr = "KUNDNR";
inline constexpr std::string_view kAufdatum = "AUFDATUM";
inline constexpr std::string_view kPreis = "PREIS";
inline constexpr std::string_view kSatz = "SATZ";
inline constexpr std::string_view kStatus = "STATUS";
inline constexpr std::string_view kSuRec = "SU_REC";
inline constexpr std::string_view kKuname = "KUNAME";
inline constexpr IndexSpec kByAufnr{"AUF_NR.NTX", "aufnr"};
}  // namespace vxauf

// ---------------------------------------------------------------------------
// Year directory (templates of the same names lie in the program directory).

namespace nummer {  // NUMMER.DBF: numbering and default accounts of the year
inline constexpr std::string_view kFile = "NUMMER.DBF";
inline constexpr std::string_view kAutomatik = "AUTOMATIK";
inline constexpr std::string_view kTrennung = "TRENNUNG";
inline constexpr std::string_view kNullen = "NULLEN";
inline constexpr std::string_view kZaehler = "ZAEHLER";
inline constexpr std::string_view kAbeleg = "ABELEG";
inline constexpr std::string_view kAbelegNr = "ABELEG_NR";
inline constexpr std::string_view kEbeleg = "EBELEG";
inline constexpr std::string_view kEbelegNr = "EBELEG_NR";
inline constexpr std::string_view kGbeleg = "GBELEG";
inline constexpr std::string_view kGbelegNr = "GBELEG_NR";
inline constexpr std::string_view kKasse = "KASSE";
inline constexpr std::string_view kAnlage = "ANLAGE";
inline constexpr std::string_view kVerrech = "VERRECH";
inline constexpr std::string_view kOpos = "OPOS";
inline constexpr std::string_view kMerkDat = "MERK_DAT";
}  // namespace nummer

namespace buchen {  // BUCHEN.DBF: the journal
inline constexpr std::string_view kFile = "BUCHEN.DBF";
inline constexpr std::string_view kKontonr = "KONTONR";
inline constexpr std::string_view kDatum = "DATUM";
inline constexpr std::string_view kBeleg = "BELEG";  // C 8
inline constexpr std::string_view kText = "TEXT";    // C 25
inline constexpr std::string_view kBetrag = "BETRAG";
inline constexpr std::string_view kBetragN = "BETRAG_N";
inline constexpr std::string_view kBetragS = "BETRAG_S";
inline constexpr std::string_view kSteuersatz = "STEUERSATZ";
inline constexpr std::string_view kGegen = "GEGEN";
inline constexpr std::string_view kOp = "OP";
inline constexpr std::string_view kBestand = "BESTAND";
inline constexpr std::string_view kAv = "AV";
inline constexpr std::string_view kMwstAend = "MWST_AEND";
inline constexpr IndexSpec kByKontonr{"BUCHEN.NTX", "kontonr"};
inline constexpr IndexSpec kByDatum{"DATUM.NTX", "dat_index(datum)"};
inline constexpr IndexSpec kByOp{"BUCH_OP.NTX", "op"};
inline constexpr IndexSpec kByBestand{"ABS.NTX", "bestand"};
// Fixed texts of journal lines.
inline constexpr std::string_view kOpeningBalanceBeleg = "-- AB --";
inline constexpr std::string_view kOpeningBalanceText = "Anfangsbestands-Buchung";
inline constexpr std::string_view kResidualValueText = "Restwertbuchung";
inline constexpr std::string_view kDepreciationTextPrefix = "Abschreibung-";
inline constexpr std::string_view kAssetCounter = "Anlage";  // GEGEN of an asset booking
inline constexpr std::string_view kNoCounter = "------";     // GEGEN where there is none
inline constexpr std::string_view kNoTaxCode = "0";
}  // namespace buchen

namespace offpost {  // OFFPOST.DBF: open items
inline constexpr std::string_view kFile = "OFFPOST.DBF";
inline constexpr std::string_view kKontonr = "KONTONR";  // "Teilz." part payment
inline constexpr std::string_view kDatum = "DATUM";
inline constexpr std::string_view kBeleg = "BELEG";
inline constexpr std::string_view kText = "TEXT";
inline constexpr std::string_view kBetrag = "BETRAG";
inline constexpr std::string_view kTeilsumme = "TEILSUMME";
inline constexpr std::string_view kSteuersatz = "STEUERSATZ";
inline constexpr std::string_view kASatz = "A_SATZ";
inline constexpr std::string_view kGegen = "GEGEN";
inline constexpr std::string_view kAr = "AR";
inline constexpr std::string_view kOffen = "OFFEN";
inline constexpr std::string_view kSatznummer = "SATZNUMMER";
inline constexpr std::string_view kTeil = "TEIL";
inline constexpr std::string_view kVerbot = "VERBOT";
inline constexpr std::string_view kAufnr = "AUFNR";
inline constexpr std::string_view kStat = "STAT";
inline constexpr std::string_view kSurecNr = "SUREC_NR";
inline constexpr IndexSpec kByKontonr{"OFFEN.NTX", "kontonr"};
inline constexpr IndexSpec kByDatum{"OP_DAT.NTX", "dat_index(datum)"};
inline constexpr IndexSpec kBySatznummer{"SATZ_NR.NTX", "satznummer"};
inline constexpr IndexSpec kByOffen{"OP_OFF.NTX", "offen"};
// KONTONR of a part-payment record.
inline constexpr std::string_view kPartPayment = "Teilz.";
}  // namespace offpost

namespace anlagen {  // ANLAGEN.DBF: asset register, alias ANLAGE
inline constexpr std::string_view kFile = "ANLAGEN.DBF";
inline constexpr std::string_view kAlias = "ANLAGE";
inline constexpr std::string_view kBuchNr = "BUCH_NR";
inline constexpr std::string_view kKontonr = "KONTONR";
inline constexpr std::string_view kDatum = "DATUM";
inline constexpr std::string_view kAnDatum = "AN_DATUM";
inline constexpr std::string_view kBeleg = "BELEG";
inline constexpr std::string_view kText = "TEXT";
inline constexpr std::string_view kBetrag = "BETRAG";
inline constexpr std::string_view kBetragN = "BETRAG_N";
inline constexpr std::string_view kBetragS = "BETRAG_S";
inline constexpr std::string_view kSteuersatz = "STEUERSATZ";
inline constexpr std::string_view kGegen = "GEGEN";
inline constexpr std::string_view kMwstAend = "MWST_AEND";
inline constexpr std::string_view kAfaArt = "AFA_ART";
inline constexpr std::string_view kUrAfa = "UR_AFA";
inline constexpr std::string_view kAfaSatz = "AFA_SATZ";
inline constexpr std::string_view kNd = "ND";
inline constexpr std::string_view kGwg = "GWG";
inline constexpr std::string_view kSiebenG = "SIEBEN_G";
inline constexpr std::string_view kSummeAfa = "SUMME_AFA";
inline constexpr std::string_view kRestwert = "RESTWERT";
inline constexpr std::string_view kRestAfa = "REST_AFA";
inline constexpr std::string_view kNeuBetrag = "NEU_BETRAG";
inline constexpr std::string_view kGebucht = "GEBUCHT";
inline constexpr std::string_view kLoeschen = "LOESCHEN";
inline constexpr std::string_view kPasseAfa = "PASSE_AFA";
inline constexpr IndexSpec kByKontonr{"ANLAGE.NTX", "kontonr"};
inline constexpr IndexSpec kByDatum{"A_DAT.NTX", "dat_index(datum)"};
inline constexpr IndexSpec kByBuchNr{"BUCH_NR.NTX", "buch_nr"};
// "SONDER_AB1".."SONDER_AB4": the special depreciation figures.
inline std::string SonderAb(int n) { return NumberedField("SONDER_AB", n); }
}  // namespace anlagen

namespace makro {  // MAKRO.DBF: booking macros
inline constexpr std::string_view kFile = "MAKRO.DBF";
inline constexpr std::string_view kKontonr = "KONTONR";
inline constexpr std::string_view kDatum = "DATUM";
inline constexpr std::string_view kText = "TEXT";
inline constexpr std::string_view kBetrag = "BETRAG";
inline constexpr std::string_view kSteuersatz = "STEUERSATZ";
inline constexpr std::string_view kGegen = "GEGEN";
inline constexpr IndexSpec kByText{"TEXT.NTX", "text"};
inline constexpr IndexSpec kByKontonr{"M_KTONR.NTX", "kontonr"};
}  // namespace makro

namespace mand_st {  // MAND_ST.DBF: VAT totals of the year per tax code
inline constexpr std::string_view kFile = "MAND_ST.DBF";
inline constexpr std::string_view kMatch = "MATCH";
inline constexpr std::string_view kSatz = "SATZ";
inline constexpr IndexSpec kByMatch{"MATCH_ST.NTX", "match"};
inline std::string Vst(int month) { return NumberedField("VST", month); }
inline std::string Eink(int month) { return NumberedField("EINK", month); }
inline std::string Ust(int month) { return NumberedField("UST", month); }
inline std::string Verk(int month) { return NumberedField("VERK", month); }
}  // namespace mand_st

namespace korrekt {  // KORREKT.TMP: work file of the balance correction
inline constexpr std::string_view kFile = "KORREKT.TMP";
inline constexpr std::string_view kKontonr = "KONTONR";
inline constexpr std::string_view kKontobez = "KONTOBEZ";
inline constexpr std::string_view kAnfang = "ANFANG";
inline std::string Umsatz(int month) { return NumberedField("UMSATZ", month); }
}  // namespace korrekt

namespace afarecht {  // AFARECHT.DBF: the depreciation law by acquisition date
inline constexpr std::string_view kFile = "AFARECHT.DBF";
inline constexpr std::string_view kRegel = "REGEL";
inline constexpr std::string_view kVon = "VON";
inline constexpr std::string_view kBis = "BIS";
inline constexpr std::string_view kFaktor = "FAKTOR";
inline constexpr std::string_view kProzent = "PROZENT";
inline constexpr std::string_view kBetrVon = "BETR_VON";
inline constexpr std::string_view kBetrBis = "BETR_BIS";
inline constexpr std::string_view kText = "TEXT";
inline constexpr std::string_view kQuelle = "QUELLE";
inline constexpr std::string_view kQDatum = "Q_DATUM";
}  // namespace afarecht

// The year files a new year receives as copies of the program directory's
// templates (the chart copy comes on top).
inline constexpr TableId kYearTemplates[] = {TableId::buchen,  TableId::makro,   TableId::mand_st,
                                             TableId::offpost, TableId::anlagen, TableId::nummer};

// The master index files whose absence at start-up leads to the master
// reorganisation.
inline constexpr std::string_view kMasterIndexCheck[] = {
    "HILFE.NTX", "JAHRNAME.NTX", "JAHRNR.NTX", "KR.NTX", "MATCH.NTX", "NUMMER.NTX", "IND_DRUC.NTX"};

// The year index files whose absence on entering a year leads to the year
// reorganisation (the chart indexes are rebuilt by the same run).
inline constexpr std::string_view kYearIndexCheck[] = {
    "BUCHEN.NTX",  "DATUM.NTX",  "BUCH_OP.NTX", "ABS.NTX",     "OFFEN.NTX",
    "SATZ_NR.NTX", "OP_DAT.NTX", "OP_OFF.NTX",  "TEXT.NTX",    "M_KTONR.NTX",
    "ANLAGE.NTX",  "A_DAT.NTX",  "BUCH_NR.NTX", "MATCH_ST.NTX"};

// The text documents shipped in the program directory.
inline constexpr std::string_view kDocuments[] = {"DOK.TXT", "PROBLEME.TXT", "INFO.TXT",
                                                  "AENDER.TXT"};

}  // namespace vx::data
