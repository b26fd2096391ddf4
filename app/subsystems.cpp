#include "app/subsystems.h"

#include <filesystem>
#include <functional>
#include <memory>

#include "app/main_menu.h"
#include "assets/ui/asset_dialogs.h"
#include "booking/ui/balance_correction.h"
#include "booking/ui/correction.h"
#include "booking/ui/entry.h"
#include "booking/ui/entry_procedures.h"
#include "booking/ui/macro.h"
#include "booking/ui/opening.h"
#include "help/ui/documents.h"
#include "help/ui/help_viewer.h"
#include "interface/ui/vx_auftrag.h"
#include "interface/writeback.h"
#include "master/ui/chart_procedures.h"
#include "master/ui/client_context.h"
#include "master/ui/client_list.h"
#include "data/installer.h"
#include "print/report.h"
#include "print/ui/output.h"
#include "print/ui/printer_setup.h"
#include "reports/ui/procedures.h"

namespace vx::app {
namespace {

using expr::Value;

void RegisterMaster(Program& p) {
  auto c = std::make_shared<master::ui::Context>(
      master::ui::Context{p.g, p.s, p.dirs, p.session, {}, false});
  p.contexts.push_back(c);
  master::ui::Context& ctx = *c;
  ctx.berechtigt = [&p] { return Berechtigt(p); };
  ctx.euer_line = [&p](std::string_view kontonr) {
    if (!p.registry.Contains("EUER_ZEILE")) return;
    const expr::Value arg = expr::Value::Char(kontonr);
    p.registry.Call("EUER_ZEILE", {&arg, 1}, p.session.scope());
  };
  master::ui::RegisterProcedures(p.registry, ctx);
  master::ui::RegisterChartProcedures(p.registry, ctx);
}

// The booking dialogs share one context: the booking list sets its area
// and year lock there, and the correction, deletion and macro list that it
// calls by name work on them.
void RegisterBooking(Program& p) {
  auto c = std::make_shared<booking::ui::BookingContext>(
      booking::ui::BookingContext{p.g, p.s, p.session, p.dirs, &p.registry});
  p.contexts.push_back(c);
  booking::ui::BookingContext& ctx = *c;
  booking::ui::RegisterEntryProcedures(p.registry, ctx);
  // Payments of items taken over from VX-Auftrag go back into its files.
  auto peer = std::make_shared<interface::VxAuftragPeer>(p.dirs.fs(), [&p] { return p.g.vx_pfad; });
  p.contexts.push_back(peer);
  ctx.op_peer = peer.get();
  interface::ui::RegisterInterfaceProcedures(p.registry, ctx);
  auto assets = std::make_shared<assets::ui::AssetContext>(
      assets::ui::AssetContext{ctx, {}, p.print, [&p] { p.Mandohne(); }});
  p.contexts.push_back(assets);
  assets::ui::RegisterAssetProcedures(p.registry, *assets);
  expr::Registry& r = p.registry;
  r.RegisterAction("JL_AENDERN", [&ctx] { booking::ui::JlAendern(ctx); });
  r.RegisterAction("JL_LOESCHE", [&ctx] { booking::ui::JlLoesche(ctx); });
  r.RegisterAction("AB_LISTE", [&ctx] { booking::ui::AbListe(ctx); });
  r.RegisterAction("EA_MAKRO", [&ctx] { booking::ui::EaMakro(ctx); });
  r.RegisterAction("MAKROTEXT", [&ctx] { booking::ui::Makrotext(ctx); });
  r.RegisterAction("SALDO_KORR", [&p] {
    booking::ui::CorrectionContext run{p.g, p.s, p.session, p.dirs, {}, {}, false};
    run.hilfe_zu = [&p] { CallIfPresent(p, "HILFE_ZU"); };
    run.hilfe_auf = [&p] { CallIfPresent(p, "HILFE_AUF"); };
    booking::ui::SaldoKorr(run);
  });
}

// The print context and the output dialogs (destination choice, dispatch,
// spool file), shared by every printed report.
void RegisterPrint(Program& p) {
  struct Printing {
    Printing(Program& p)
        : ui(p.g, p.s),
          print(p.g, p.dirs, &ui),
          output{print, p.s, [&p] { p.Mandohne(); }, [&p] { CallIfPresent(p, "RUNDUNGSFE"); }},
          setup{print, p.s, p.session} {}
    print::ui::ScreenPrintUi ui;
    print::PrintContext print;
    print::ui::OutputContext output;
    print::ui::SetupContext setup;
  };
  auto c = std::make_shared<Printing>(p);
  p.contexts.push_back(c);
  p.print = &c->print;
  print::ui::RegisterOutputProcedures(p.registry, c->output);
  print::ui::RegisterSetupProcedures(p.registry, c->setup);
}

// The printing of the shipped documents, on the print context of the run.
void RegisterDocuments(Program& p) {
  auto c = std::make_shared<help::ui::DocumentsContext>(
      help::ui::DocumentsContext{p.g, p.s, p.dirs, *p.print, {}});
  p.contexts.push_back(c);
  help::ui::RegisterDocumentProcedures(p.registry, *c);
}

// The evaluations: period choices and every report of the menus.
void RegisterReports(Program& p) {
  auto c = std::make_shared<reports::ui::ReportContext>(reports::ui::ReportContext{
      p.g, p.s, p.session, p.dirs, *p.print, &p.registry, [&p] { p.Mandohne(); }});
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (std::optional<std::filesystem::path> t = data::FindTemplatesDir(ec ? "" : exe)) {
    c->forms_dir = (*t / "forms").string();
  }
  p.contexts.push_back(c);
  reports::ui::RegisterReportProcedures(p.registry, *c);
}

// The help system, open for the whole run (F1, Ctrl+F1, Shift+Tab).
void RegisterHelp(Program& p) {
  auto c = std::make_shared<help::ui::HelpContext>(p.s, p.session, p.dirs,
                                                   [&p] { return p.g.s_netz; });
  p.contexts.push_back(c);
  help::ui::RegisterHelpProcedures(p.registry, *c);
}

}  // namespace

void RegisterSubsystems(Program& p) {
  RegisterHelp(p);
  RegisterPrint(p);
  RegisterDocuments(p);
  RegisterReports(p);
  RegisterMaster(p);
  RegisterBooking(p);
}

}  // namespace vx::app
