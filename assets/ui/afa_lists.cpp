// AFA_PLAN and EINZEL_AFA: the overall list of the asset register with page
// and grand sums, and the list of single assets, one block each. Both are
// written on the page model of print/ (print header, attributes, rules);
// they keep their own line counter because their pages end with sums or
// whole blocks rather than the continuation footer.
#include "assets/asset.h"
#include "assets/ui/asset_lists.h"
#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "data/files.h"
#include "data/session.h"
#include "rules/asset_register.h"
#include "rules/depreciation.h"
#include "screen/message.h"

namespace vx::assets::ui {
namespace {

// Number of the index order that SetOrder activates, counted within the indexes of the register.
constexpr int kByDate = 2;

// The register of the current year directory in date order.
class OpenRegister {
 public:
  // The register gets a work area and alias of its own, so reading it through does not move the
  // record on which the dialogs stand. The area selected before is remembered first, because
  // opening the table changes the selection.
  explicit OpenRegister(AssetContext& ctx) : ctx_(ctx) {
    booking::ui::BookingContext& b = ctx.b;
    selected_ = b.session.selected();
    area_ =
        CheckedIo(data::UseTable(b.session, b.dirs, data::TableId::anlagen, "AFALISTE", b.g.s_netz),
                  data::anlagen::kFile, "AFA_PLAN");
    CheckIo(area_->SetOrder(kByDate), data::anlagen::kFile, "AFA_PLAN");
  }
  // Closes by area number, since another area may be selected by now, and then returns to the
  // remembered one. Both results are dropped because a destructor has no way to hand them on.
  ~OpenRegister() {
    Status closed = ctx_.b.session.Close(area_->number());
    (void)closed;
    Status back = ctx_.b.session.Select(selected_);
    (void)back;
  }
  // A copy would close the same work area a second time.
  OpenRegister(const OpenRegister&) = delete;
  OpenRegister& operator=(const OpenRegister&) = delete;

  // Loads the whole register, because the lists must know whether another asset follows before
  // they break a page. An empty register gives an empty vector.
  std::vector<Asset> All() {
    std::vector<Asset> out;
    CheckIo(area_->GoTop(), data::anlagen::kFile, "AFA_PLAN");
    while (!area_->Eof()) {
      out.push_back(CheckedIo(ReadAsset(*area_), data::anlagen::kFile, "AFA_PLAN"));
      CheckIo(area_->Skip(), data::anlagen::kFile, "AFA_PLAN");
    }
    return out;
  }

 private:
  AssetContext& ctx_;
  int selected_ = 0;
  data::WorkArea* area_ = nullptr;
};

// The values are matched to the fields of RegisterRow by position, so their order here must follow
// that struct. The last one is true for an asset whose loeschen is 0.
rules::RegisterRow RowOf(const Asset& a) {
  return {a.kontonr,      a.betrag_n, a.restwert,     a.summe_afa,
          a.sonder_ab[2], a.gebucht,  a.loeschen == 0};
}

// Each text has four characters so that the columns behind it in PlanLine stay in place. Method 0,
// not yet entered, falls to the dashes.
std::string ShortMethod(int art) {
  switch (art) {
    case 1:
      return "Lin.";
    case 2:
      return "Degr";
    case 3:
      return "zeit";
    case 4:
      return "Pool";
    default:
      return "----";
  }
}

// The 13-character amount from position `from` (1-based) on, `n` wide.
std::string Cut(Money m, size_t from, size_t n) {
  // For 10000.00 the 13 characters are five blanks and the amount; from 5 with width 9 keeps one
  // blank and the amount. A width of 9 has room for 999999.99, so the columns set the range of the
  // list.
  return m.Round(2).Format(13, 2).substr(from - 1, n);
}

// Tells the user as well as testing; on true the callers end through Finish without opening a
// report.
bool Empty(AssetContext& ctx, const std::vector<Asset>& all) {
  if (!all.empty()) return false;
  screen::Warnung(ctx.b.s, "Keine Datens\x84tze gefunden - beliebige Taste", "");
  return true;
}

// The page and grand sums of the overall list.
struct Sums {
  Money cost, opening, depreciation, end;
  // Cost, opening value and depreciation are rounded to cents before adding, just as PlanLine
  // prints them, so the sums agree with the rows above them.
  void Add(const Asset& a, const rules::ListFigures& f) {
    cost += a.betrag_n.Round(2);
    opening += f.opening.Round(2);
    depreciation += f.depreciation.Round(2);
    end += f.end;
  }
  Sums operator-(const Sums& o) const {
    return {cost - o.cost, opening - o.opening, depreciation - o.depreciation, end - o.end};
  }
};

// The offsets depend on the columns of PlanLine. There the cost ends after 48 characters, and here
// 35 + 13 is 48; likewise 81 + 13 = 94, 94 + 13 = 107 and 107 + 13 = 120 for the other three. A
// changed width in PlanLine has to be followed here.
void SumRow(print::Report& r, int row, std::string_view label, const Sums& s) {
  const int c = r.LY();
  r.FettEin();
  r.Say(row, c, std::string(label));
  r.Say(row, c + 35, s.cost.Format(13, 2));
  r.Say(row, c + 81, s.opening.Format(13, 2));
  r.Say(row, c + 94, s.depreciation.Format(13, 2));
  r.Say(row, c + 107, s.end.Format(13, 2));
  r.FettAus();
}

// Turns condensed type on and leaves it on for the rows that follow; AfaPlan turns it off at the
// end. The result is the row below the headings, where the rule goes.
int PlanHeadings(print::Report& r) {
  r.SchmalEin();
  r.Say(6, r.LY(),
        "Bezeichnung               Anschaff.-  Anschaff.-  AfA-    AfA-  Nutz-    Schrott-     "
        "Anfangs- Abschreibung   Restwert");
  r.Say(7, r.LY(),
        "der Anlage                datum       kosten      Art     Satz  dauer    wert         "
        "bestand  in " +
            r.g().kal_jahr + "        der Anlage");
  return 8;
}

// Adds up to 120 characters with the widths used here. The text is padded to 25 and the amounts
// are cut from a 13-character format, so the columns must keep step with PlanHeadings and SumRow.
std::string PlanLine(const Asset& a, const rules::ListFigures& f) {
  return PadRight(a.text, 25) + " " + a.an_datum.Dtoc() + "     " + Cut(a.betrag_n, 5, 9) + "  " +
         ShortMethod(a.afa_art) + "   " + a.afa_satz.Format(5, 2) + " " +
         Money::FromInt(a.nd).Format(3, 0) + " J.    " + Cut(a.rest_afa, 6, 8) + "   " +
         Cut(f.opening, 4, 10) + "    " + Cut(f.depreciation, 5, 9) + "    " + Cut(f.end, 5, 9);
}

// Common end of both lists once their message has been shown: it puts the standard text back in
// row 24 and runs the callback if one is set.
void Finish(AssetContext& ctx) {
  screen::Nachricht(ctx.b.s, 24, ctx.b.g.std_nr4);
  if (ctx.mandohne) ctx.mandohne();
}

// The body of the list of single assets: one block.
void Block(print::Report& r, int x, const Asset& a) {
  const int l = r.L();
  const app::Globals& g = r.g();
  // Bold is switched off again after each value, otherwise the next label would be bold too.
  auto bold = [&r](int row, int col, const std::string& text) {
    r.FettEin();
    r.Say(row, col, text);
    r.FettAus();
  };
  auto amount = [](Money m) { return m.Round(2).Format(12, 2); };
  const std::string cur = " " + g.b_waehrung;
  r.Say(x, l, "Bezeichnung des Anlagegegenstandes:");
  bold(x, l + 36, a.text);
  r.Say(x + 1, l, [&g] {
    std::string s;
    for (int i = 0; i < 72; ++i) s += g.b_graf1;
    return s;
  }());
  r.Say(x + 3, l, "Anschaffungsdatum.:");
  bold(x + 3, l + 20, a.an_datum.Dtoc());
  r.Say(x + 3, l + 42, "Anschaffungskosten.:");
  bold(x + 3, l + 60, amount(a.betrag_n));
  r.Say(x + 4, l, "Abschreibungsart..:");
  bold(x + 4, l + 20, rules::MethodName(a.afa_art));
  r.Say(x + 4, l + 42, "Erinnerungswert ...:");
  bold(x + 4, l + 60, amount(a.rest_afa));
  r.Say(x + 5, l, "Nutzungsdauer ....:");
  bold(x + 5, l + 20, std::to_string(a.nd) + " Jahre");
  r.Say(x + 5, l + 42, "Restwert der Anlage:");
  bold(x + 5, l + 60, amount(a.restwert));
  r.Say(x + 6, l, "Sonderabschreibung:");
  bold(x + 6, l + 20, a.sieben_g ? "Ja (Par.7g EStG)" : "Nein");
  r.Say(x + 6, l + 42, "Abschreibungs-Satz.:");
  bold(x + 6, l + 60, amount(a.afa_satz));
  // The opening value is worked back from the record: a book value of 8 333.50 plus 1 666.50
  // written off gives 10 000.00.
  const Money opening = (a.restwert + a.summe_afa).Round(2);
  // summe_afa includes the special part, so that is taken out here and shown on its own row: 5
  // 666.67 less 4 000.00 leaves 1 666.67.
  const Money regular = (a.summe_afa - a.sonder_ab[2]).Round(2);
  const Money special = a.sonder_ab[2].Round(2);
  auto big = [&cur](Money m) { return m.Format(13, 2) + cur; };
  r.Say(x + 9, l, "Buchwert zum 01.01." + g.kal_jahr);
  bold(x + 9, l + 58, big(opening));
  r.Say(x + 10, l, "- Abschreibung");
  bold(x + 10, l + 58, big(regular));
  r.Say(x + 11, l, "- Sonderabschreibung");
  bold(x + 11, l + 58, big(special));
  r.Say(x + 12, l, std::string(72, '-'));
  r.Say(x + 13, l, "Restwert zum 31.12." + g.kal_jahr);
  // Worked out from the three rounded amounts printed above instead of taken from restwert, so the
  // column adds up on paper.
  bold(x + 13, l + 58, big(opening - regular - special));
  std::string rule2;
  for (int i = 0; i < 72; ++i) rule2 += g.b_graf2;
  // Row x + 14 is the last of the block; EinzelAfa relies on this height when it places the next
  // one.
  r.Say(x + 14, l, rule2);
}

}  // namespace

void AfaPlan(AssetContext& ctx, bool spool) {
  if (ctx.print == nullptr) return;
  app::Globals& g = ctx.b.g;
  print::SetUnit(g, spool);
  screen::Nachricht(ctx.b.s, 24, Dos("AfA-Liste/Abschreibungsübersicht -> Drucker"));
  // Lives until the function returns, so the callback in Finish still runs with the list's own
  // work area open.
  OpenRegister reg(ctx);
  const std::vector<Asset> all = reg.All();
  if (Empty(ctx, all)) return Finish(ctx);
  // The literal is split after the hex escape because the letters "be" that follow are hex digits
  // and would be read as part of it.
  const std::string title =
      "Gesamt\x81"
      "bersicht des Anlageverm\x94gens ";
  print::Report r(*ctx.print, {title, "", PlanHeadings, Dos("Druck AfA-Listen läuft ..."), true});
  if (!r.Open()) return Finish(ctx);
  Sums page, grand;
  int seite = 1;
  for (size_t i = 0; i < all.size(); ++i) {
    const rules::ListFigures f = rules::ListLine(RowOf(all[i]));
    const int row = r.x();
    r.Say(row, r.LY(), PlanLine(all[i], f));
    r.set_x(row + 1);
    // The row goes into both sums; page is cleared at a page break while grand runs on.
    page.Add(all[i], f);
    grand.Add(all[i], f);
    // Breaks only when another asset follows; the last page gets its sums after the loop. Rows on
    // a follow-on page start at 9, so with s_laenge 12 it holds three assets. The two rules and
    // the sum row come after that limit and need three more rows.
    if (r.x() >= g.s_laenge && i + 1 < all.size()) {
      r.Rule(r.x(), g.b_graf1);
      SumRow(r, r.x() + 1, "Summen Seite " + std::to_string(seite) + ":", page);
      r.Rule(r.x() + 2, g.b_graf2);
      r.LetzteZeil();
      r.Eject();
      r.Schleife();
      ++seite;
      r.Briefkopf(title, "", std::to_string(seite));
      // PlanHeadings is evaluated first and prints rows 6 and 7; its result, 8, is the row of the
      // rule, and the assets go on from row 9.
      r.Rule(PlanHeadings(r), g.b_graf1);
      r.set_x(9);
      page = {};
    }
  }
  int x = r.x();
  r.Rule(x, g.b_graf1);
  if (seite > 1) {
    SumRow(r, ++x, "Summen Seite " + std::to_string(seite) + ":", page);
    // page now holds just the last page, so the difference is what came before it: 500.00 in total
    // less 200.00 here leaves 300.00.
    SumRow(r, ++x, "Summen der Vorseiten:", grand - page);
    r.Rule(++x, g.b_graf1);
  }
  SumRow(r, ++x, seite > 1 ? "Gesamtsummen:" : "Summen:", grand);
  r.Rule(++x, g.b_graf2);
  r.SchmalAus();
  r.Close();
  Finish(ctx);
}

void EinzelAfa(AssetContext& ctx, bool spool) {
  if (ctx.print == nullptr) return;
  app::Globals& g = ctx.b.g;
  print::SetUnit(g, spool);
  screen::Nachricht(ctx.b.s, 24, "Einzelabschreibungs-Liste -> Drucker");
  OpenRegister reg(ctx);
  const std::vector<Asset> all = reg.All();
  if (Empty(ctx, all)) return Finish(ctx);
  // Checked for the whole register before the report is opened, so a single asset without a method
  // stops the list before a page is printed.
  for (const Asset& a : all) {
    if (a.afa_art == 0) {
      screen::Warnung(ctx.b.s, Dos("Die Einzelabschreibungsübersicht kann nur gedruckt"),
                      Dos("werden, wenn alle Abschreibungen gebucht sind!"));
      return Finish(ctx);
    }
  }
  const std::string title =
      "Einzel\x81"
      "bersicht der Anlagegegenst\x84nde ";
  print::Report r(*ctx.print, {title, "", {}, Dos("Druck AfA-Listen läuft ..."), true});
  if (!r.Open()) return Finish(ctx);
  r.FettAus();
  int x = 8;
  int seite = 1;
  for (size_t i = 0; i < all.size(); ++i) {
    Block(r, x, all[i]);
    if (i + 1 == all.size()) break;
    // The next block would start at x + 18 and end at x + 32, and this test is the same as x + 32
    // <= s_laenge. With a length of 62 the blocks start at rows 8, 26 and 44; a fourth would end
    // at 76 and goes to a new page.
    if (x + 14 <= g.s_laenge - 18) {
      x += 14 + 4;
    } else {
      r.LetzteZeil();
      r.Eject();
      r.Schleife();
      r.Briefkopf(title, "", std::to_string(++seite));
      x = 8;
    }
  }
  // The row after the last block, whose final line is at x + 14; the report must know it before it
  // is closed.
  r.set_x(x + 15);
  r.Close();
  Finish(ctx);
}

}  // namespace vx::assets::ui
