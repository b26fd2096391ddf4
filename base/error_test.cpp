/*
 * Checks how context frames travel from a Status into a FatalError and through InContext, and how
 * a reason and its frames are fitted into a message line. The frame tests compare whole lists or
 * joined texts, so a changed order fails as well as a lost frame.
 */
#include "base/error.h"

#include <gtest/gtest.h>

#include "base/cp437.h"

namespace vx {
namespace {

TEST(ErrorContext, StatusGathersFramesOnlyWhenFailed) {
  Status ok = Status::Ok();
  // A success must drop the frame, because InContext calls AddContext on every Status it passes
  // on.
  ok.AddContext("beim Buchen");
  EXPECT_TRUE(ok.context().empty());
  Status s = Status::Io("BUCHEN.NTX: Schreiben fehlgeschlagen");
  s.AddContext("beim Aktualisieren von BUCHEN.NTX").AddContext("beim Buchen von Beleg 4711");
  EXPECT_EQ(ContextText(s.context()),
            "beim Aktualisieren von BUCHEN.NTX, beim Buchen von Beleg 4711");
  // The fatal error made of a Status keeps its frames, then gathers more.
  FatalError e = StatusFatal(s, "BUCHEN.DBF", "B_MASKE");
  e.AddContext("im Buchungsjournal");
  EXPECT_EQ(ContextText(e.context()),
            "beim Aktualisieren von BUCHEN.NTX, beim Buchen von Beleg 4711, im Buchungsjournal");
  // Both sides hold the two frames of `s`: the frame added to `e` above went into the exception's
  // own copy.
  EXPECT_EQ(ContextText(IoFatal(s).context()), ContextText(s.context()));
}

TEST(ErrorContext, InContextAddsItsFrameToWhateverFails) {
  const std::string frame = "beim Anlegen des Jahres 2027";
  // A thrown fatal error.
  try {
    // The lambda returns void, so this takes the void branch of InContext; its handler adds the
    // frame and rethrows the same exception.
    InContext(frame, [] { throw FatalError(ErrorKind::io, "voll", "KONTEN.DBF"); });
    // Without this line a swallowed exception would pass unnoticed, as the check stands in the
    // handler.
    ADD_FAILURE() << "nothing thrown";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.context(), std::vector<std::string>{frame});
  }
  // A returned Status, failed or not.
  EXPECT_EQ(InContext(frame, [] { return Status::Io("x"); }).context(),
            std::vector<std::string>{frame});
  EXPECT_TRUE(InContext(frame, [] { return Status::Ok(); }).ok());
  // A returned Result, failed or with its value.
  Result<int> failed = InContext(frame, []() -> Result<int> { return Status::Corrupt("x"); });
  EXPECT_EQ(failed.status().code(), Code::corrupt);
  EXPECT_EQ(failed.status().context(), std::vector<std::string>{frame});
  // The spelled-out return type matters: a bare `return 7` would make the lambda return int and
  // test the plain-value branch instead.
  EXPECT_EQ(*InContext(frame, []() -> Result<int> { return 7; }), 7);
  // Any other value and any other exception pass as they are.
  EXPECT_EQ(InContext(frame, [] { return 3; }), 3);
  EXPECT_THROW(InContext(frame, [] { throw std::out_of_range("x"); }), std::out_of_range);
  // Nested frames: the innermost first.
  try {
    InContext("beim Buchen von Beleg 1", [] {
      // The inner call adds its frame and rethrows before the outer handler runs, which puts
      // DATUM.NTX first.
      InContext("beim Aktualisieren von DATUM.NTX",
                [] { throw FatalError(ErrorKind::io, "voll"); });
    });
  } catch (const FatalError& e) {
    EXPECT_EQ(ContextText(e.context()),
              "beim Aktualisieren von DATUM.NTX, beim Buchen von Beleg 1");
  }
}

TEST(ErrorContext, ReasonsForAMessageLine) {
  struct Row {
    const char* text;
    std::vector<std::string> frames;
    size_t width;
    const char* with_context;
    const char* file_names_only;
  };
  // The second row sits exactly on the limit: the reduced text has 36 characters and the frame 26
  // with its blank and parentheses, together 62. At width 50 that no longer fits, so the third row
  // expects the original 54 characters back, path included. The row without frames shows that a
  // text wider than `width` is left uncut.
  const Row rows[] = {
      {"/home/kbr/01/2026/BUCHEN.NTX: Schreiben fehlgeschlagen (Festplatte voll)",
       {"beim Buchen von Beleg 7"},
       200,
       "/home/kbr/01/2026/BUCHEN.NTX: Schreiben fehlgeschlagen (Festplatte voll) (beim Buchen "
       "von Beleg 7)",
       "BUCHEN.NTX: Schreiben fehlgeschlagen (Festplatte voll)"},
      {"/home/kbr/01/2026/BUCHEN.NTX: Schreiben fehlgeschlagen",
       {"beim Buchen von Beleg 7"},
       62,
       "BUCHEN.NTX: Schreiben fehlgeschlagen (beim Buchen von Beleg 7)",
       "BUCHEN.NTX: Schreiben fehlgeschlagen"},
      {"/home/kbr/01/2026/BUCHEN.NTX: Schreiben fehlgeschlagen",
       {"beim Buchen von Beleg 7"},
       50,
       "/home/kbr/01/2026/BUCHEN.NTX: Schreiben fehlgeschlagen",
       "BUCHEN.NTX: Schreiben fehlgeschlagen"},
      {"Druckergerät /dev/lp0 fehlt",
       {"beim Drucken von Journal"},
       40,
       "Druckergerät /dev/lp0 fehlt",
       "Druckergerät /dev/lp0 fehlt"},
      {"Drucker ist nicht bereit", {}, 10, "Drucker ist nicht bereit", "Drucker ist nicht bereit"},
      {"Verzeichnis 01/2026/ fehlt",
       {"beim Drucken von Kontenblatt"},
       80,
       "Verzeichnis 01/2026/ fehlt (beim Drucken von Kontenblatt)",
       "Verzeichnis 01/2026/ fehlt"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(WithContext(r.text, r.frames, r.width), r.with_context);
    // FileNamesOnly takes no width, so it shortens the path even in rows where WithContext keeps
    // it.
    EXPECT_EQ(FileNamesOnly(r.text), r.file_names_only);
  }
}

}  // namespace
}  // namespace vx
