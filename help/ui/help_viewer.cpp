/*
 * Runs the help window on top of the program and moves between topics inside it. HilfsAufru saves
 * the screen and the keys, then calls ShowTopic until it returns false. F1 and Ctrl+F1 do not jump
 * themselves: their procedures set m_hilfeneu or m_indexauf and push an Esc, TextFunkti then ends
 * the editor, and ShowTopic reads the flag to choose the next topic. What is shown is the current
 * record of c.file, so code that moves the record either means to change topic or goes back with
 * Goto. HilfeInit and HilfeAuf have to run first.
 */
#include "help/ui/help_viewer.h"

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "data/reorg.h"
#include "globals/net_prompts.h"
#include "help/help_text.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/native.h"

namespace vx::help::ui {
namespace {

using screen::MemoCursor;

// Corners are top, left, bottom, right. The window covers columns 3 to 65, 63 in all, and the text
// area inside it 60 columns and 14 rows.
constexpr screen::Rect kViewer{4, 3, 21, 65};
constexpr screen::Rect kViewerText{7, 5, 20, 64};
constexpr screen::Rect kExtra{6, 13, 19, 75};
constexpr screen::Rect kExtraText{9, 15, 18, 74};
// ShowTopic splits the text again with this length and tab width to find the cursor's line, so the
// editor and MemoLines must be given the same two values.
constexpr int kLineLength = 58;
constexpr int kTabWidth = 8;

// Inside the viewer the two keys lead to the procedures that only raise a request; bound to the
// program's ones they would start a second viewer within the first.
void BindViewerKeys(screen::Screen& s) {
  (void)s.hot_keys().SetKey(screen::K_F1, "hilfeneu");
  (void)s.hot_keys().SetKey(screen::K_CTRL_F1, "hindex");
}

void BindProgramKeys(screen::Screen& s) {
  (void)s.hot_keys().SetKey(screen::K_F1, "hilfef1");
  (void)s.hot_keys().SetKey(screen::K_CTRL_F1, "hilfsindex");
}

void UnbindHelpKeys(screen::Screen& s) {
  (void)s.hot_keys().SetKey(screen::K_F1, " ");
  (void)s.hot_keys().SetKey(screen::K_CTRL_F1, " ");
}

// Turns a failed status into a thrown fatal error that names the help file and the procedure, so
// the code after a call needs no error branch.
void Fail(const Status& s, std::string_view procedure) {
  if (!s.ok()) throw StatusFatal(s, "HILFE.DBF", std::string(procedure));
}

template <typename T>
T Checked(Result<T> r, std::string_view procedure) {
  // The status is tested before the value is taken out, since a failed result has no value to
  // move.
  Fail(r.status(), procedure);
  return std::move(*r);
}

// A yes/no question in the help message row.
bool Ask(HelpContext& c, std::string_view question) {
  // Nachricht hands back the row it covers, and the second call puts that row back once the answer
  // is in.
  screen::SavedRegion row = screen::Nachricht(c.s, 0, question);
  bool yes = screen::Antwort(c.s);
  screen::Nachricht(c.s, row);
  return yes;
}

void NotFoundNotice(HelpContext& c) {
  screen::Nachricht(c.s, 0, "Hilfstext nicht gefunden - Weiter mit beliebiger Taste");
  c.s.Say(kViewer.top + 4, kViewer.left + 2, "Press any key to continue...");
  c.s.input().ReadKey();
}

// The remembered cursor of record `recno`, or the start of the text.
MemoCursor Remembered(const HelpContext& c, uint32_t recno) {
  // Record numbers start at 1 and slots at 0: record 1 uses slot 0, and with 100 slots record 101
  // has none and opens at the top.
  if (recno >= 1 && recno <= c.merk.size()) return c.merk[recno - 1];
  return {};
}

void Remember(HelpContext& c, uint32_t recno, MemoCursor at) {
  if (recno >= 1 && recno <= c.merk.size()) c.merk[recno - 1] = at;
}

// TEXTFUNKTI: notes the cursor and ends the editor (saving) on Esc and on
// the two requests of F1 and Ctrl+F1.
screen::MemoUserFunction TextFunkti(HelpContext& c, int window_top) {
  return [&c, window_top](int status, int line, int col) {
    // Noted at each call, so that after the editor has ended hcursor still tells ShowTopic which
    // line the user was on. The third value is the row counted from the top of the text area.
    c.hcursor = {line, col, c.s.cursor_row() - window_top};
    bool esc = status == screen::kMemoKey && c.s.input().LastKey() == screen::K_ESC;
    return esc || c.m_hilfeneu || c.m_indexauf ? screen::kMemoSave : screen::kMemoDefault;
  };
}

// Shows and edits the current topic's text in `text_area`; stores it when
// it was changed in edit mode and the user says so. Returns the text shown.
std::string EditCurrent(HelpContext& c, const screen::Rect& text_area, int row_offset,
                        std::string_view colour) {
  HelpFile& f = *c.file;
  // Taken before editing, so that the position is remembered under the record that was opened.
  uint32_t recno = f.recno();
  std::string text = Checked(f.Text(), "HILFSAUFRU");
  screen::MemoOptions o;
  o.window = text_area;
  o.line_length = kLineLength;
  o.tab_width = kTabWidth;
  o.editable = c.m_hedit;
  c.s.SetColor(colour);
  o.attr = c.s.normal();
  o.start = Remembered(c, recno);
  o.user = TextFunkti(c, text_area.top);
  c.s.SetCursorShape(screen::CursorShape::normal);
  screen::MemoResult r = screen::MemoEdit(c.s, text, o);
  MemoCursor at = r.cursor;
  // The offset is 7 - 7 = 0 for the main window and 9 - 7 + 2 = 4 for the smaller one, so the
  // latter's row is stored 4 less.
  at.row -= row_offset;
  Remember(c, recno, at);
  // F1 is unbound while the question waits, as a request raised there would count as one from the
  // editor. BindViewerKeys brings it back afterwards.
  if (c.m_hedit && r.changed) {
    (void)c.s.hot_keys().SetKey(screen::K_F1, " ");
    if (Ask(c, "Text sichern? (J/N)")) {
      if (Checked(f.StoreText(r.text), "HILFSAUFRU")) text = r.text;
    }
    BindViewerKeys(c.s);
  }
  // An edited text is returned even if the user declined to store it, because hcursor.line counts
  // the lines that were on the screen, not those in the file.
  return c.m_hedit && r.changed ? r.text : text;
}

// The topic `name` made current: found, or in edit mode created when the
// user wants it. False when it stays missing.
bool OpenOrCreate(HelpContext& c, const std::string& name) {
  HelpFile& f = *c.file;
  // A topic that is found gets registered too, outside edit mode as well, which fills gaps in the
  // index. Callers show whatever record is current afterwards, so registering must leave the file
  // on the topic.
  if (Checked(f.Find(name), "HILFSAUFRU")) {
    Fail(f.RegisterInIndex(name), "HINDEXAKTU");
    return true;
  }
  if (!c.m_hedit) return false;
  if (!Ask(c, "Neuen Hilfstext " + name + " anlegen? (J/N)")) return false;
  if (!Checked(f.Append(name), "HILFSAUFRU")) return false;
  Fail(f.RegisterInIndex(name), "HINDEXAKTU");
  return true;
}

void DrawViewer(HelpContext& c) {
  c.s.SetColor(c.m_fhell);
  c.s.Clear(kViewer);
  screen::Schatten(c.s, kViewer.top, kViewer.left, kViewer.bottom, kViewer.right);
  c.s.Frame(kViewer, screen::BoxStyle::single);
  // One joint, 61 dashes and one joint make 63 columns, from 3 to 65, so the line meets both sides
  // of the frame.
  c.s.Say(6, kViewer.left, "\xC3" + std::string(61, '\xC4') + "\xB4");
  screen::AttrRect(c.s.grid(), 0, 0, 0, 79, c.m_fnachric);
}

// One topic shown; the F1 and Ctrl+F1 requests decide what comes next.
// False when the viewer ends.
bool ShowTopic(HelpContext& c) {
  HelpFile& f = *c.file;
  // After a failed Find there is no topic name to show. The notice waits for a key and the viewer
  // ends.
  if (f.Name().empty()) {
    NotFoundNotice(c);
    return false;
  }
  screen::Nachricht(c.s, 0,
                    "<ESC>=Ende der Hilfe  <F1>=Hilfstext suchen  <CTRL>+<F1>=Hilfsindex aufrufen");
  c.s.SetColor(c.m_fhell);
  // Padded to 59 columns so that a short name wipes out a longer one from the topic before.
  c.s.Say(5, 5, PadRight("Aktuelle Hilfe: " + f.Name(), 59));
  // Kept as the way back when a jump fails or the additional window has moved the record.
  uint32_t shown = f.recno();
  std::string text =
      EditCurrent(c, kViewerText, kViewerText.top - 7, c.m_hedit ? c.m_fhell : c.m_fdunkel);
  if (c.m_indexauf) {
    // The request is cleared before the next round; left standing, it would end the next editor at
    // its first callback.
    c.m_indexauf = false;
    if (!Checked(f.Find(kIndexTopic), "HILFSAUFRU")) {
      // A missing index is created without asking, in view mode too. If that does not succeed
      // either, the topic shown before stays.
      if (!Checked(f.Append(kIndexTopic), "HILFSAUFRU")) Fail(f.Goto(shown), "HILFSAUFRU");
    }
    return true;
  }
  // Neither request is set, so it was a plain Esc and the viewer is done.
  if (!c.m_hilfeneu) return false;
  c.m_hilfeneu = false;
  std::vector<std::string> lines = screen::MemoLines(text, kLineLength, kTabWidth);
  // The cursor can stand behind the last line, for instance in an empty text; the line then counts
  // as empty and holds no reference.
  std::string line = c.hcursor.line < static_cast<int>(lines.size())
                         ? lines[static_cast<size_t>(c.hcursor.line)]
                         : "";
  std::string jump = Reference(line, '[', ']');
  // Square brackets win: curly braces on the same line are looked at only when no bracket
  // reference was found. VerweisHil leaves the file on the additional topic, hence the Goto.
  if (jump.empty()) {
    VerweisHil(c, line);
    Fail(f.Goto(shown), "HILFSAUFRU");
  } else if (!OpenOrCreate(c, jump)) {
    Fail(f.Goto(shown), "HILFSAUFRU");
  }
  return true;
}

}  // namespace

HelpContext::HelpContext(screen::Screen& screen, data::Session& sess, data::Dirs& d,
                         std::function<bool()> net_installation)
    : s(screen), session(sess), dirs(d), network(std::move(net_installation)) {}

void HilfeInit(HelpContext& c, std::string vorder, std::string hinter, std::string vorderve,
               std::string hinterve, std::string nachrich, int merkzahl) {
  c.m_hilfe.clear();
  c.m_hedit = false;
  c.m_fhell = std::move(vorder);
  c.m_fdunkel = std::move(hinter);
  c.m_verweish = std::move(vorderve);
  c.m_verweisd = std::move(hinterve);
  c.m_fnachric = std::move(nachrich);
  // A negative number counts as 0, which means no position is remembered. Calling this again also
  // forgets the positions noted so far.
  c.m_merkzahl = merkzahl < 0 ? 0 : merkzahl;
  c.merk.assign(static_cast<size_t>(c.m_merkzahl), MemoCursor{});
  c.m_hilfeneu = c.m_indexauf = false;
  (void)c.s.hot_keys().SetKey(screen::K_SH_TAB, "hilfeedit");
  BindProgramKeys(c.s);
}

void HilfeAuf(HelpContext& c) {
  c.net = std::make_unique<data::NetAccess>(c.session, c.dirs, c.network(),
                                            app::ScreenNetCallbacks(c.s));
  // The file works through *c.net, so the access object has to exist first.
  c.file = std::make_unique<HelpFile>(c.session, *c.net);
  // If the file cannot be opened without this being an error, the keys stay as they are and
  // HILFEAUF reports false through is_open.
  if (!Checked(c.file->Open(), "HILFE_AUF")) return;
  (void)c.s.hot_keys().SetKey(screen::K_SH_TAB, "hilfeedit");
  BindProgramKeys(c.s);
}

void HilfeZu(HelpContext& c) {
  if (c.file) Fail(c.file->Close(), "HILFE_ZU");
  (void)c.s.hot_keys().SetKey(screen::K_SH_TAB, " ");
  UnbindHelpKeys(c.s);
}

std::string Hilfstext(HelpContext& c, std::string topic) {
  std::string before = std::move(c.m_hilfe);
  c.m_hilfe = std::move(topic);
  return before;
}

void HilfsAufru(HelpContext& c, const std::string& topic) {
  if (!c.file || !c.file->is_open()) return;
  screen::Screen& s = c.s;
  screen::CursorShape shape = s.cursor_shape();
  int row = s.cursor_row(), col = s.cursor_col();
  screen::ColorSpec colour = s.color();
  // Requests left from an earlier call would otherwise end the first topic at once.
  c.m_hilfeneu = c.m_indexauf = false;
  s.SetCursorShape(screen::CursorShape::off);
  // Not only the program's recorded keys: the dialog below (a mask's
  // navigation, its F-keys) must not act while the help is on top.
  screen::HotKeys::Suspended below = s.hot_keys().SuspendAll();
  // Must come after SuspendAll, which would put these bindings to rest along with the others.
  BindViewerKeys(s);
  screen::SavedRegion whole = s.grid().Save({0, 0, 24, 79});
  DrawViewer(c);
  HelpFile& f = *c.file;
  // In view mode a miss is not handled here: ShowTopic finds no topic name and shows the notice.
  bool found = Checked(f.Find(topic), "HILFSAUFRU");
  if (!found && c.m_hedit) {
    if (Checked(f.Append(topic), "HILFSAUFRU")) Fail(f.RegisterInIndex(topic), "HINDEXAKTU");
  } else if (found && c.m_hedit) {
    Fail(f.RegisterInIndex(topic), "HINDEXAKTU");
  }
  while (ShowTopic(c)) {
  }
  // Reached when the viewer ends normally; an exception from the loop skips this and leaves the
  // window on the grid.
  s.grid().Restore(whole);
  s.SetColor(colour);
  s.SetCursorPos(row, col);
  s.SetCursorShape(shape);
  BindProgramKeys(s);
  s.hot_keys().Resume(std::move(below));
}

void VerweisHil(HelpContext& c, const std::string& line) {
  std::string name = Reference(line, '{', '}');
  if (name.empty()) return;
  HelpFile& f = *c.file;
  if (Checked(f.Find(name), "VERWEISHIL")) {
    Fail(f.RegisterInIndex(name), "HINDEXAKTU");
  } else if (c.m_hedit) {
    if (!Ask(c, "Neuen Hilfstext " + name + " anlegen? (J/N)")) return;
    if (!Checked(f.Append(name), "VERWEISHIL")) return;
    Fail(f.RegisterInIndex(name), "HINDEXAKTU");
  } else {
    screen::Nachricht(c.s, 0, "Hilfstext nicht gefunden - Weiter mit beliebiger Taste");
    c.s.input().ReadKey();
    return;
  }
  screen::Nachricht(c.s, 0, Dos("<ESC>=Zurück zum ursprünglichen Hilfstext"));
  // The additional window opens no further one: with both help keys unbound, Esc is the way out,
  // back to the original text.
  UnbindHelpKeys(c.s);
  screen::ColorSpec colour = c.s.color();
  // One row and one column more than kExtra, 20 and 76 against 19 and 75, so that the shadow
  // disappears with the window.
  screen::SavedRegion part = c.s.grid().Save({6, 13, 20, 76});
  c.s.SetColor(c.m_verweish);
  c.s.Clear(kExtra);
  screen::Schatten(c.s, kExtra.top, kExtra.left, kExtra.bottom, kExtra.right);
  c.s.Frame(kExtra, screen::BoxStyle::single);
  c.s.Say(8, kExtra.left, "\xC3" + std::string(61, '\xC4') + "\xB4");
  c.s.Say(7, 15, PadRight("Zusatzhilfe: " + f.Name(), 59));
  EditCurrent(c, kExtraText, kExtraText.top - 7 + 2, c.m_hedit ? c.m_verweish : c.m_verweisd);
  // Stops a request from reaching ShowTopic, which would take it as coming from the main text.
  c.m_hilfeneu = c.m_indexauf = false;
  c.s.grid().Restore(part);
  BindViewerKeys(c.s);
  c.s.SetColor(colour);
}

void RegisterHelpProcedures(expr::Registry& registry, HelpContext& c) {
  using expr::Value;
  auto add = [&registry](const char* name, std::function<void(std::span<const Value>)> f) {
    registry.RegisterAction(name,
                            [f](std::span<const Value> args, expr::Environment&) { f(args); });
  };
  // A missing argument or one that is not text becomes an empty string, so the procedures need no
  // checks of their own.
  auto text_arg = [](std::span<const Value> args, size_t i) {
    return i < args.size() && args[i].is_character() ? args[i].str() : std::string();
  };
  add("HILFEINIT", [&c, text_arg](std::span<const Value> a) {
    // The sixth argument is the number of remembered positions; if it is absent or not a number,
    // 100 applies.
    int n = a.size() > 5 && a[5].is_numeric() ? static_cast<int>(a[5].number().Truncated()) : 100;
    HilfeInit(c, text_arg(a, 0), text_arg(a, 1), text_arg(a, 2), text_arg(a, 3), text_arg(a, 4), n);
  });
  add("HILFE_AUF", [&c](std::span<const Value>) { HilfeAuf(c); });
  add("HILFE_ZU", [&c](std::span<const Value>) { HilfeZu(c); });
  add("HILFEZU", [&c](std::span<const Value>) { HilfeZu(c); });
  registry.Register("HILFEAUF", [&c](std::span<const Value>, expr::Environment&) {
    HilfeAuf(c);
    return Value::Logical(c.file && c.file->is_open());
  });
  registry.Register("HILFSTEXT", [&c, text_arg](std::span<const Value> a, expr::Environment&) {
    return Value::Char(Hilfstext(c, text_arg(a, 0)));
  });
  add("HILFEF1", [&c](std::span<const Value>) { HilfsAufru(c, c.m_hilfe); });
  add("HILFSINDEX", [&c](std::span<const Value>) { HilfsAufru(c, "Index zur Hilfe"); });
  add("HILFEEDIT", [&c](std::span<const Value>) { c.m_hedit = !c.m_hedit; });
  add("HILFSAUFRU", [&c, text_arg](std::span<const Value> a) {
    HilfsAufru(c, a.empty() ? c.m_hilfe : text_arg(a, 0));
  });
  add("HILFENEU", [&c](std::span<const Value>) {
    // The editor is waiting for a key. The Esc put in front of the queue wakes it, and TextFunkti
    // then ends it, while the flag tells ShowTopic that this was not the user's Esc.
    c.s.input().Prepend({screen::K_ESC});
    c.m_hilfeneu = true;
  });
  add("HINDEX", [&c](std::span<const Value>) {
    c.s.input().Prepend({screen::K_ESC});
    c.m_indexauf = true;
  });
  add("HINDEXAKTU", [&c, text_arg](std::span<const Value> a) {
    if (c.file) Fail(c.file->RegisterInIndex(text_arg(a, 0)), "HINDEXAKTU");
  });
  add("VERWEISHIL", [&c, text_arg](std::span<const Value> a) { VerweisHil(c, text_arg(a, 0)); });
  registry.Register("BAUE_HINDE", [&c](std::span<const Value>, expr::Environment&) {
    if (c.file) Fail(c.file->Close(), "BAUE_HINDE");
    Status s = data::ReorganiseHelp(c.dirs);
    // The file was closed for the rebuilding and is opened again before the status is looked at,
    // so the help also works on after a failure. A lock gives false, other errors are fatal.
    HilfeAuf(c);
    if (s.code() == Code::locked) return Value::Logical(false);
    Fail(s, "BAUE_HINDE");
    return Value::Logical(true);
  });
}

}  // namespace vx::help::ui
