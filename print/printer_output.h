// The printer output: a byte sink and the print position kept on top of it.
//
// Every printed report writes one byte stream: positioned text plus the
// printer's own sequences. PrinterOutput turns "text at (row, column)" into
// exactly the bytes a line printer needs:
//   * a row below the current one: CR LF for every row to go (column 0);
//   * a row above the current one: page eject first (FF CR, row 0 col 0);
//   * a column left of the current one: one CR (column 0);
//   * then blanks up to the column, then the text; the column advances by
//     the text's length.
// Send() puts bytes at the current position (a sequence also advances the
// column by its length, as the printer's own services count it).
//
// A failed write is kept: the first failure is status(), every later write
// is dropped, so a report runs to its end and the caller reports once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"

namespace vx::print {

// Where the bytes of a print job go (spool file, printer queue, device,
// file, PDF renderer, memory).
class Sink {
 public:
  virtual ~Sink() = default;
  // Takes all of `bytes`, or says why not.
  virtual Status Write(std::string_view bytes) = 0;
  // Ends the job: everything written is delivered when it returns ok.
  virtual Status Finish() { return Status::Ok(); }
  // Gives the job up after a failure: whatever can be withdrawn is.
  virtual void Abandon() {}
};

// A sink that keeps the bytes (tests, golden files).
class MemorySink : public Sink {
 public:
  Status Write(std::string_view bytes) override;
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The print position over a sink. Bytes are gathered in a small buffer and
// handed to the sink in blocks.
// Invariant: row() and col() are those of the bytes sent so far.
class PrinterOutput {
 public:
  // REQUIRES: `sink` outlives this object.
  explicit PrinterOutput(Sink& sink);
  ~PrinterOutput();
  PrinterOutput(const PrinterOutput&) = delete;
  PrinterOutput& operator=(const PrinterOutput&) = delete;

  // @ row, col SAY text (cp437 bytes). REQUIRES: row, col >= 0.
  void Say(int row, int col, std::string_view text);
  // Sends bytes at the current position; the column advances by their length.
  void Send(std::string_view bytes);
  // Page eject: FF CR; row and column 0.
  void Eject();
  // Moves to (row, col) without printing (Say with an empty text).
  void SetPos(int row, int col) { Say(row, col, {}); }

  int row() const { return row_; }
  int col() const { return col_; }
  // Bytes accepted so far (sent or buffered).
  uint64_t bytes() const { return total_; }
  // The first failure of the sink (ok while all writes went through).
  const Status& status() const { return status_; }
  bool failed() const { return !status_.ok(); }

  // Hands the buffered bytes to the sink.
  void Flush();
  // Flush, then the sink's Finish (or its Abandon after a failure). Returns
  // the first failure. Further output after Close is dropped.
  Status Close();

 private:
  void Put(std::string_view bytes);

  Sink& sink_;
  std::string buffer_;
  int row_ = 0;
  int col_ = 0;
  uint64_t total_ = 0;
  Status status_;
  bool closed_ = false;
};

}  // namespace vx::print
