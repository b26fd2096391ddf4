// The PDF renderer: reads a printer byte stream (the stream a report sends
// to the printer, or a whole spool file) and draws it on A4 pages with
// DejaVu Sans Mono, so a report on paper and its PDF never disagree.
//
// What the bytes mean: CR returns to column 0, LF goes one line down, FF
// starts a new page, BS steps back one column, the printer's sequences (the
// settings' bold, condensed, near-letter-quality and wide on/off, and its
// initialisation) switch the face: bold and near-letter-quality print bold,
// condensed prints narrower so that 137 columns fit the width, wide doubles
// the width. Every other control byte (and an ESC sequence the settings do
// not know: ESC and the byte after it) is dropped. Text is code page 437.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "print/printer_output.h"
#include "print/sequences.h"

namespace vx::print {

// A sink that renders what it is given into the PDF file `path` (UTF-8
// file-system path; written through a temporary name and renamed when
// finished, so a failed job leaves no half file). `seq` are the bytes of
// the sequences to recognise.
Result<std::unique_ptr<Sink>> CreatePdfSink(const std::string& path, const Sequences& seq);

// Renders the byte stream of the file `prn` into the PDF `pdf`. Returns the
// number of pages. Errors: io (cp437 German message) when a file cannot be
// read or written.
Result<int> RenderPdfFile(const std::string& prn, const std::string& pdf, const Sequences& seq);

}  // namespace vx::print
