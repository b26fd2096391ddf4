/*
 * Turns positioned text into the bytes of a print job and gathers them before a Sink gets them.
 * Say, Send and Eject go through Put, which counts and buffers; Flush passes a block on and keeps
 * the first failure, and Close ends the sink with Finish or Abandon.
 */
#include "print/printer_output.h"

namespace vx::print {
namespace {
constexpr size_t kBlock = 8192;
}

Status MemorySink::Write(std::string_view bytes) {
  bytes_.append(bytes);
  return Status::Ok();
}

PrinterOutput::PrinterOutput(Sink& sink) : sink_(sink) { buffer_.reserve(kBlock); }

PrinterOutput::~PrinterOutput() = default;

void PrinterOutput::Put(std::string_view bytes) {
  if (closed_) return;
  total_ += bytes.size();
  buffer_.append(bytes);
  // Bytes are appended whole before this test, so a block can be longer than kBlock.
  if (buffer_.size() >= kBlock) Flush();
}

void PrinterOutput::Say(int row, int col, std::string_view text) {
  if (row < row_) Eject();
  while (row_ < row) {
    Put("\r\n");
    ++row_;
    col_ = 0;
  }
  if (col < col_) {
    Put("\r");
    col_ = 0;
  }
  if (col > col_) {
    Put(std::string(static_cast<size_t>(col - col_), ' '));
    col_ = col;
  }
  Send(text);
}

void PrinterOutput::Send(std::string_view bytes) {
  Put(bytes);
  col_ += static_cast<int>(bytes.size());
}

void PrinterOutput::Eject() {
  Put("\f\r");
  row_ = 0;
  col_ = 0;
}

void PrinterOutput::Flush() {
  if (buffer_.empty()) return;
  if (status_.ok()) status_ = sink_.Write(buffer_);
  // Cleared after a failure too, so a long report does not pile up bytes.
  buffer_.clear();
}

Status PrinterOutput::Close() {
  if (closed_) return status_;
  Flush();
  closed_ = true;
  if (status_.ok()) {
    status_ = sink_.Finish();
    if (!status_.ok()) sink_.Abandon();
  } else {
    sink_.Abandon();
  }
  return status_;
}

}  // namespace vx::print
