/*
 * Drives the menu of the asset list. AListe reacts to a key of the list: Enter lets Choose get a
 * number, Run passes that number to the dialog concerned, and the list is then told to redraw. An
 * empty register takes a path of its own, with a question in place of the menu. The depreciation
 * law is loaded on first use and kept in the context, and the procedures are registered by name so
 * that expressions can call them.
 */
#include "assets/law_store.h"
#include "assets/ui/asset_dialogs.h"
#include "assets/ui/asset_lists.h"
#include "assets/ui/asset_support.h"
#include "base/cp437.h"
#include "base/error.h"
#include "booking/ui/booking_list.h"
#include "screen/keys.h"
#include "screen/liste.h"
#include "screen/menu.h"
#include "screen/message.h"

namespace vx::assets::ui {
namespace {

using screen::K_ENTER;

// Tests by going to the first record and then returns to the record it came from, so the caller
// keeps its current asset. In an empty table the pointer stays at the end.
bool Empty(data::WorkArea& a) {
  const uint32_t recno = a.RecNo();
  CheckIo(a.GoTop(), data::anlagen::kFile, "A_LISTE");
  const bool empty = a.Eof();
  if (!empty) CheckIo(a.Goto(recno), data::anlagen::kFile, "A_LISTE");
  return empty;
}

// The menu of the asset list; 0 when it was left with Esc.
int Choose(AssetContext& ctx) {
  screen::Screen& s = ctx.b.s;
  // With no asset there is nothing to pick from the menu, so the answer chooses between the two
  // ways to add one: yes gives 3, the take-over, and no gives 1, the new entry.
  if (Empty(Register(ctx))) {
    s.Clear({9, 1, 9, 78});
    screen::Nachricht(s, 1, "Wollen Sie einen Anlagegegenstand anpassen (J/N)?");
    return screen::Antwort(s) ? 3 : 1;
  }
  screen::Nachricht(s, 1, ctx.b.g.std_nr1);
  // The separators count as entries: the first "-" is 5, so the depreciation entries start at 6
  // and the last line is 13. The cases in Run rely on these numbers and must change with the order
  // here.
  return screen::Auswahl(
      s,
      {Dos("Anlage        - #erfassen"), Dos("              - l#öschen"),
       Dos("              - #anpassen"), Dos("              - #verkaufen"), "-",
       Dos("Abschreibung  - er#fassen"), Dos("              - #buchen"),
       Dos("              - #löschen"), "-", Dos("AfA-#Übersicht der Anlagen"),
       Dos("#Kontenvorgabe AfA-Verkauf"), "-", Dos("AfA aller Anlagen #zusammen buchen")},
      true, 9, 5);
}

// A new asset through the booking entry; a take-over with ANPASSUNG set.
void NewAsset(AssetContext& ctx, bool anpassung) {
  booking::ui::EntryState st;
  const bool was_empty = Empty(Register(ctx));
  ctx.b.g.anpassung = anpassung;
  booking::ui::JlBuchen(ctx.b, st);
  ctx.b.g.anpassung = false;
  if (was_empty && !Empty(Register(ctx))) {
    ctx.b.s.input().Keyboard(st.erlaubt ? screen::KeySeq{K_ENTER, K_ENTER}
                                        : screen::KeySeq{K_ENTER});
  }
}

void Run(AssetContext& ctx, int choice) {
  switch (choice) {
    case 1:
      NewAsset(ctx, false);
      break;
    case 2:
      AnlageLoeschen(ctx);
      break;
    case 3:
      NewAsset(ctx, true);
      break;
    case 4:
      AfaVerkau(ctx, true);
      break;
    case 6:
      AfaBuch(ctx);
      break;
    case 7:
      Abschreibu(ctx, false);
      break;
    case 8:
      AfaVerkau(ctx, false);
      break;
    case 10:
      Tabelle(ctx);
      break;
    case 11:
      // Looked up by name at run time; without a registry or this entry the choice does nothing.
      if (ctx.b.registry != nullptr && ctx.b.registry->Contains("KTO_VORGAB")) {
        ctx.b.registry->Call("KTO_VORGAB", {}, ctx.b.session.scope());
      }
      break;
    case 13:
      AbschreibuAlle(ctx);
      break;
    default:
      break;
  }
}

}  // namespace

const rules::DepreciationLaw* Law(AssetContext& ctx) {
  // A failed load leaves ctx.law unset, so the next call tries again. The returned pointer refers
  // into ctx.
  if (ctx.law) return &*ctx.law;
  Result<rules::DepreciationLaw> law = LoadLaw(ctx.b.dirs);
  if (!law.ok()) {
    Warn(ctx, Dos("Die AfA-Regeln (AFARECHT.DBF) sind nicht lesbar:"), law.status().message());
    return nullptr;
  }
  ctx.law = std::move(*law);
  return &*ctx.law;
}

screen::ListResult AListe(AssetContext& ctx, int modus) {
  if (modus != screen::kListKey) return screen::kListGoOn;
  screen::Screen& s = ctx.b.s;
  const int key = s.input().LastKey();
  if (key == screen::K_ESC) {
    if (Empty(Register(ctx))) s.input().Keyboard(screen::KeySeq{});
    return screen::kListClose;
  }
  if (key != K_ENTER) return screen::kListGoOn;
  const int choice = Choose(ctx);
  // Choices 1 and 3 add a record and so need no current one; the others are passed over at the end
  // of the file.
  if (choice != 0 && (choice == 1 || choice == 3 || !Register(ctx).Eof())) Run(ctx, choice);
  screen::Nachricht(s, 1, ctx.b.g.std_nr2);
  return screen::kListRedraw;
}

void RegisterAssetProcedures(expr::Registry& registry, AssetContext& ctx) {
  registry.Register("A_LISTE", [&ctx](std::span<const expr::Value> args, expr::Environment&) {
    const int modus = args.empty() ? 0 : static_cast<int>(args[0].number().Truncated());
    return expr::Value::Int(AListe(ctx, modus));
  });
  auto list = [&registry, &ctx](const char* name, void (*print)(AssetContext&, bool)) {
    registry.RegisterAction(
        name, [&ctx, print](std::span<const expr::Value> args, expr::Environment&) {
          // Spools only for a logical true as first argument; a missing one or another type counts
          // as false.
          print(ctx, !args.empty() && args[0].is_logical() && args[0].logical());
        });
  };
  list("AFA_PLAN", AfaPlan);
  list("EINZEL_AFA", EinzelAfa);
}

}  // namespace vx::assets::ui
