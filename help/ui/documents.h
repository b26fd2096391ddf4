// The printing of the documents shipped with the program (DOK.TXT,
// PROBLEME.TXT, INFO.TXT, AENDER.TXT in the program directory): the choice
// DRUCKTEXT and TEXT_DRUCK, which copies a document byte for byte to the
// printer in blocks of 512 bytes (Esc stops it between two blocks) or
// renders it into a PDF file beside it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "data/dirs.h"
#include "data/expr/registry.h"
#include "globals/globals.h"
#include "print/report.h"
#include "screen/screen.h"

namespace vx::help::ui {

struct DocumentsContext {
  app::Globals& g;
  screen::Screen& s;
  data::Dirs& dirs;
  print::PrintContext& print;
  // True when the user pressed Esc (polled before every block); empty:
  // the keyboard is asked.
  std::function<bool()> escape;
};

// The documents in menu order: the entry text and the file name.
struct Document {
  const char* entry;
  const char* file;
};
const std::vector<Document>& Documents();

// DRUCKTEXT: the choice of a document; Esc does nothing.
void DruckText(DocumentsContext& c);
// TEXT_DRUCK: prints the document `file` (a name of the program directory).
void TextDruck(DocumentsContext& c, std::string_view file);

// Registers DRUCKTEXT and TEXT_DRUCK. REQUIRES: `c` outlives the registry's use.
void RegisterDocumentProcedures(expr::Registry& registry, DocumentsContext& c);

}  // namespace vx::help::ui
