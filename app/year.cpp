/*
 * Opens the working client's year, keeps it consistent and closes it again, and loads the settings
 * record at start-up. Open goes from the directory through the network presence and the indexes to
 * the numbering, the leftover work files, the chart and finally the undoing of a half-done
 * booking, which needs the numbering and the chart. inside_, chart_area_ and presence_ record what
 * is held, so Close and the destructor know what to release. A year that is occupied or was
 * deleted is refused with a message and false, while damaged or missing files throw FatalError.
 */
#include "app/year.h"

#include "app/dienst.h"
#include "app/error_text.h"
#include "app/para_dekl.h"
#include "base/error.h"
#include "base/text.h"
#include "base/yes_no.h"
#include "booking/recovery.h"
#include "data/dbf_field.h"
#include "data/file_swap.h"
#include "data/files.h"
#include "data/paths.h"
#include "data/reorg.h"
#include "data/table.h"
#include "master/client.h"
#include "master/working.h"
#include "screen/message.h"

namespace vx::app {
namespace {

// The failed directory change brings no system error along, so ENOENT is set by hand to give the
// error window a cause.
FatalError MissingDir(const std::filesystem::path& dir) {
  FatalError e(ErrorKind::missing_file, "Verzeichnis nicht vorhanden", dir.string(), "PRG_WAHL");
  e.SetOsError(ENOENT);
  return e;
}

// The year directory of the working client relative to the program
// directory; the client and year texts come from the tables and are
// checked before they become a path.
std::string YearDirOf(const Globals& g) {
  std::string client(Trim(g.mnummer));
  std::string year(Trim(g.kal_jahr));
  Status ok = data::CheckClientYear(client, year);
  if (!ok.ok())
    throw FatalError(ErrorKind::argument, ok.message(), client + "/" + year, "PRG_WAHL");
  return data::YearDirRelative(client, year).string();
}

// Turns the raw bytes of a field into a typed value. Numbers keep the field's width and decimals;
// a number or date that cannot be decoded throws with the table's name. Types without a case of
// their own are passed on as text, with their padding.
expr::Value FieldValue(data::Table& t, const char* rec, const data::Field& f) {
  std::string_view bytes = data::FieldBytes(rec, f);
  switch (f.type) {
    case data::FieldType::numeric: {
      Result<Money> m = data::DecodeNumeric(bytes, t.path());
      if (!m.ok()) throw StatusError(m.status(), data::BaseName(t.path()), "PARA_DEKL");
      return expr::Value::Number(*m, f.decimals, f.length);
    }
    case data::FieldType::date: {
      Result<Date> d = data::DecodeDate(bytes, t.path());
      if (!d.ok()) throw StatusError(d.status(), data::BaseName(t.path()), "PARA_DEKL");
      return expr::Value::FromDate(*d);
    }
    case data::FieldType::logical:
      return expr::Value::Logical(data::DecodeLogical(bytes));
    default:
      return expr::Value::Char(bytes);
  }
}

// The first record of a one-record table, field by field.
class SingleRecord {
 public:
  SingleRecord(Program& p, const std::string& path, std::string name, const char* procedure)
      : name_(std::move(name)), procedure_(procedure) {
    data::TableOptions options;
    // In a network installation other workstations may have the same file open, so it is opened
    // shared there.
    options.shared = p.g.s_netz;
    auto table = data::Table::Open(p.dirs.fs(), path, options);
    if (!table.ok()) throw StatusError(table.status(), name_, procedure_);
    table_ = std::move(*table);
    // Tested before Peek, since record 1 does not exist in an empty table.
    if (table_->record_count() < 1)
      throw FatalError(ErrorKind::corrupt, "Datei ohne Datensatz", name_, procedure_);
    Result<const char*> rec = table_->Peek(1);
    if (!rec.ok()) throw StatusError(rec.status(), name_, procedure_);
    // The record is copied, so later field reads do not depend on how long the pointer from Peek
    // stays valid. The table itself stays open with the object because its field list is still
    // needed.
    record_.assign(*rec, table_->record_length());
  }

  // An unknown field gives nullopt, not an error. Text, Number and DateOf build on this: a missing
  // field, or one of another type, becomes an empty string, 0 or an empty date.
  std::optional<expr::Value> operator()(std::string_view field) const {
    int i = table_->FieldIndex(field);
    if (i < 0) return std::nullopt;
    return FieldValue(*table_, record_.data(), table_->fields()[static_cast<size_t>(i)]);
  }
  std::string Text(std::string_view field) const {
    auto v = (*this)(field);
    return v && v->is_character() ? v->str() : std::string();
  }
  // Decimals are cut off, not rounded: 12.75 becomes 12.
  int64_t Number(std::string_view field) const {
    auto v = (*this)(field);
    return v && v->is_numeric() ? v->number().Truncated() : 0;
  }
  Date DateOf(std::string_view field) const {
    auto v = (*this)(field);
    return v && v->is_date() ? v->date() : Date();
  }

 private:
  std::string name_;
  const char* procedure_;
  std::unique_ptr<data::Table> table_;
  std::string record_;
};

void LoadNumbering(Program& p) {
  namespace n = data::nummer;
  const std::string name(n::kFile);
  Result<std::string> path = p.dirs.Find(name);
  if (!path.ok()) throw StatusError(path.status(), name, "PRG_WAHL");
  SingleRecord r(p, *path, name, "PRG_WAHL");
  YearNumbering& y = p.g.nummer;
  y.automatik = ReadJaNein(r.Text(n::kAutomatik), false);
  y.trenn = ReadJaNein(r.Text(n::kTrennung), false);
  y.null = ReadJaNein(r.Text(n::kNullen), false);
  y.allgemein = r.Number(n::kZaehler);
  y.abel = r.Text(n::kAbeleg);
  y.abel_nr = r.Number(n::kAbelegNr);
  y.ebel = r.Text(n::kEbeleg);
  y.ebel_nr = r.Number(n::kEbelegNr);
  y.gbel = r.Text(n::kGbeleg);
  y.gbel_nr = r.Number(n::kGbelegNr);
  y.kassenkto = r.Text(n::kKasse);
  y.anlage_kto = r.Text(n::kAnlage);
  y.v_konto = r.Text(n::kVerrech);
  y.jlop_nr = r.Number(n::kOpos);
  y.mmerk_dat = r.DateOf(n::kMerkDat);
  // A record without this date takes over kbr_dat, so the date is empty only if kbr_dat is empty
  // too.
  if (y.mmerk_dat.empty()) y.mmerk_dat = p.g.kbr_dat;
}

}  // namespace

bool RefreshVxauf(Program& p) {
  const std::string name = "VXAUF.DBF";
  Result<std::string> path = p.dirs.FindInProgramDir(name);
  // A file that cannot be found is a normal case here and gives false; only a failed rebuild
  // throws.
  if (!path.ok()) return false;
  Status s = data::ReorganiseTableAt(p.dirs.fs(), *path, data::IndexesOf(data::TableId::vxauf),
                                     data::PackMode::always);
  if (!s.ok()) throw StatusError(s, name, "PARA_DEKL");
  return true;
}

void LoadSettingsRecord(Program& p) {
  const std::string name(data::param01::kFile);
  Result<std::string> path = p.dirs.FindInProgramDir(name);
  if (!path.ok()) throw StatusError(path.status(), name, "PARA_DEKL");
  SingleRecord record(p, *path, name, "PARA_DEKL");
  // The reader passes nullopt on for a field the file does not have, which leaves the handling of
  // such a field to LoadParam01.
  LoadParam01(p.g, [&record](std::string_view field) { return record(field); });
}

namespace {

// The refusal of a year that cannot be entered now, in the message line.
void Refuse(Program& p, const std::string& message) {
  screen::SavedRegion line = screen::Nachricht(p.s, 1, message);
  p.s.Brumm();
  screen::Warte(p.s);
  // Puts back what the message covered, once the user has pressed a key.
  screen::Nachricht(p.s, line);
}

// Whether the working year was deleted (at another workstation) after it
// was chosen; the working client is then reset and the user told so.
bool YearGone(Program& p) {
  // A session of its own leaves the work areas of the program untouched. It is closed before the
  // message waits for a key, so the table is not held open meanwhile.
  data::Session look(p.dirs.fs());
  data::WorkArea& years = master::OpenYears(look, p.dirs, p.g.s_netz);
  const bool gone = !master::FindYear(years, p.g.mnummer, p.g.kal_jahr).has_value();
  look.CloseAll();
  if (!gone) return false;
  Refuse(p, "Dieses Kalenderjahr wurde nicht angelegt - beliebige Taste");
  master::ResetClient(p.g);
  return true;
}

}  // namespace

// Releases only what is still held and ignores the result of closing, since a destructor must not
// throw; this is why it does not call Close, which can. The presence ends afterwards, when the
// member is destroyed.
YearScope::~YearScope() {
  if (chart_area_ != 0) p_.session.Close(chart_area_);
  if (inside_) p_.dirs.Cd(p_.dir.string());
}

bool YearScope::Open() {
  std::string year = YearDirOf(p_.g);
  // The change fails for two reasons that are told apart here: the year was deleted meanwhile,
  // which is refused politely, or it is still in the table and only its directory is missing,
  // which is an error.
  if (!p_.dirs.Cd(year)) {
    if (YearGone(p_)) return false;
    throw MissingDir(p_.dir / year);
  }
  // Set directly after the change, so that a throw from any later step still takes the program
  // back to its own directory.
  inside_ = true;
  dir_ = p_.dir / p_.dirs.current();
  if (p_.g.s_netz) {
    Result<std::unique_ptr<data::YearPresence>> here =
        data::YearPresence::Enter(p_.dirs.fs(), dir_.string());
    if (!here.ok()) {
      // The year is left before the message appears, so the program does not stay in the directory
      // while it waits for a key.
      Close();
      if (here.status().code() == Code::locked) {
        Refuse(p_, here.status().message());
        return false;
      }
      // The year can also vanish between the directory change and this point, so the table is
      // asked once more before the failure counts as an error.
      if (here.status().code() == Code::not_found && YearGone(p_)) return false;
      throw StatusError(here.status(), std::string(data::nummer::kFile), "PRG_WAHL");
    }
    presence_ = std::move(*here);
  }
  p_.session.Select(p_.session.FreeArea());
  // Comes before the chart is opened, because the chart needs its indexes. The rebuild runs only
  // if one is missing; if another workstation prevents it, the year is left again and Open returns
  // false.
  if (!data::MissingYearIndexes(p_.dirs).empty() && !Reorga()) {
    Close();
    return false;
  }
  LoadNumbering(p_);
  CleanWork();
  OpenChart();
  Recover();
  return true;
}

// Work files of a run that was interrupted go; a balance correction that
// stopped half-way is run to its end. Left for later while another
// workstation is in the year.
void YearScope::CleanWork() {
  // Any failure to get the year alone, not just a lock, postpones the cleaning. Without a network
  // there is no presence and the cleaning runs at once.
  if (presence_ && !presence_->MakeWhole().ok()) return;
  Result<booking::WorkFiles> w =
      booking::CleanWorkFiles(p_.dirs, std::string(Trim(p_.g.mrahmen)));
  // Given back before the result is tested, so that a failed cleaning does not keep the other
  // workstations out.
  if (presence_) Shared();
  if (!w.ok()) throw StatusError(w.status(), std::string(data::korrekt::kFile), "PRG_WAHL");
  std::vector<std::string> notice = booking::WorkFilesNotice(*w);
  // A notice that is not empty must have at least two lines, as both are read here; the same holds
  // in Recover.
  if (!notice.empty()) screen::Warnung(p_.s, notice[0], notice[1]);
}

// A booking the program stopped in half-way is undone before any figure
// of the year is seen.
void YearScope::Recover() {
  // Looks the chart up among the open work areas, so OpenChart must have run before.
  data::WorkArea* chart = p_.session.Find(data::konten::kYearAlias);
  Result<booking::Recovery> r =
      booking::RecoverYear(p_.session, p_.dirs, p_.g.s_netz, chart, p_.g.nummer);
  if (!r.ok()) throw StatusError(r.status(), std::string(booking::kUndoLogFile), "PRG_WAHL");
  std::vector<std::string> notice = booking::RecoveryNotice(*r);
  if (!notice.empty()) screen::Warnung(p_.s, notice[0], notice[1]);
}

bool YearScope::Whole() {
  if (!presence_) return true;
  Status s = presence_->MakeWhole();
  // Only a lock by another workstation is something the user can wait out; every other failure
  // throws.
  if (s.code() == Code::locked) {
    Refuse(p_, s.message());
    return false;
  }
  if (!s.ok()) throw StatusError(s, std::string(data::nummer::kFile), "PRG_WAHL");
  return true;
}

void YearScope::Shared() {
  if (!presence_) return;
  Status s = presence_->MakeShared();
  if (!s.ok()) throw StatusError(s, std::string(data::nummer::kFile), "PRG_WAHL");
}

bool YearScope::Reorga() {
  // Whole has already shown the refusal, so nothing more is reported here.
  if (!Whole()) return false;
  ReorgaWhole();
  Shared();
  return true;
}

// Leaves the chart closed, since its files are replaced. A caller that goes on working in the year
// must call OpenChart afterwards, as Open does.
void YearScope::ReorgaWhole() {
  CloseChart();
  ReorgaScreen(p_);
  Status s = data::ReorganiseYear(p_.dirs, Trim(p_.g.mrahmen),
                                  [this](data::YearStep done) { ReorgaProgress(p_, done); });
  if (!s.ok()) {
    FatalError e = StatusError(s, data::ChartFileName(p_.g.mrahmen), "REORGA");
    throw e.AddContext("bei der Reorganisation des Jahres " + std::string(Trim(p_.g.kal_jahr)));
  }
  ReorgaDone(p_);
}

void YearScope::OpenChart() {
  // Makes a repeated call harmless: a chart already open is closed first and does not take up a
  // second work area.
  CloseChart();
  std::string chart(Trim(p_.g.mrahmen));
  Status ok = data::CheckChartName(chart);
  if (!ok.ok()) throw FatalError(ErrorKind::argument, ok.message(), chart, "PRG_WAHL");
  std::string file = data::ChartFileName(chart);
  Result<std::string> path = p_.dirs.Find(file);
  if (!path.ok()) throw StatusError(path.status(), file, "PRG_WAHL");
  data::UseOptions use;
  use.alias = "RAHMEN";
  use.exclusive = !p_.g.s_netz;
  use.indexes = data::ChartIndexes(chart);
  // The index list starts with bare file names; each is replaced by its resolved path before the
  // table is opened.
  for (data::IndexRef& i : use.indexes) {
    Result<std::string> index = p_.dirs.NewFile(i.file);
    if (!index.ok()) throw StatusError(index.status(), i.file, "PRG_WAHL");
    i.file = *index;
  }
  Result<data::WorkArea*> area = p_.session.Use(*path, use);
  if (!area.ok()) throw StatusError(area.status(), file, "PRG_WAHL");
  Status top = (*area)->GoTop();
  if (!top.ok()) throw StatusError(top, file, "PRG_WAHL");
  chart_area_ = (*area)->number();
}

void YearScope::CloseChart() {
  if (chart_area_ == 0) return;
  Status s = p_.session.Close(chart_area_);
  // Cleared before the status is tested, so that after a throw the destructor does not close the
  // same area a second time.
  chart_area_ = 0;
  if (!s.ok()) throw StatusError(s, data::ChartFileName(p_.g.mrahmen), "PRG_WAHL");
}

void YearScope::Close() {
  // A second call, or one before the year was entered, does nothing.
  if (!inside_) return;
  CloseChart();
  // Given up only after the chart is closed, because another workstation may replace the year's
  // files from then on.
  presence_.reset();
  inside_ = false;
  p_.dirs.Cd(p_.dir.string());
}

}  // namespace vx::app
