/*
 * Checks the exact bytes PrinterOutput produces, the column count after raw sequences, and what
 * happens when the sink fails. The byte tests close the output before they compare, since short
 * output stays in the buffer until then. FailingSink accepts a set number of writes and refuses
 * the rest.
 */
#include "print/printer_output.h"

#include <gtest/gtest.h>

#include "print/escaped.h"

namespace vx::print {
namespace {

struct Step {
  int row, col;
  const char* text;
};

TEST(PrinterOutputTest, PositionedOutputSendsExactlyTheMoves) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* want;
  } cases[] = {
      {"same row, further right", {{0, 2, "ab"}, {0, 6, "c"}}, "  ab  c"},
      {"rows below: CR LF each", {{0, 1, "a"}, {2, 3, "b"}}, " a\r\n\r\n   b"},
      {"column to the left: one CR", {{0, 5, "ab"}, {0, 2, "c"}}, "     ab\r  c"},
      {"row above: eject first", {{3, 0, "a"}, {1, 1, "b"}}, "\r\n\r\n\r\na\f\r\r\n b"},
      {"same place again: CR then blanks", {{0, 4, "x"}, {0, 4, "y"}}, "    x\r    y"},
      {"empty text only moves", {{1, 2, ""}, {1, 3, "z"}}, "\r\n   z"},
  };
  for (const Case& c : cases) {
    MemorySink sink;
    PrinterOutput out(sink);
    // Third case: "ab" at column 5 ends at column 7, so column 2 costs one CR and two blanks.
    for (const Step& s : c.steps) out.Say(s.row, s.col, s.text);
    ASSERT_TRUE(out.Close().ok());
    EXPECT_EQ(EscapeBytes(sink.bytes()), EscapeBytes(c.want)) << c.name;
  }
}

TEST(PrinterOutputTest, SequencesAdvanceTheColumnAndEjectResets) {
  MemorySink sink;
  PrinterOutput out(sink);
  // The literal is split because E is a hex digit and would otherwise join the escape.
  out.Send("\x1b" "E");
  EXPECT_EQ(out.col(), 2);
  out.Say(0, 0, " ");  // back to column 0 after the sequence
  out.Say(2, 4, "abc");
  EXPECT_EQ(out.row(), 2);
  EXPECT_EQ(out.col(), 7);
  out.Eject();
  EXPECT_EQ(out.row(), 0);
  EXPECT_EQ(out.col(), 0);
  ASSERT_TRUE(out.Close().ok());
  EXPECT_EQ(sink.bytes(), "\x1b" "E\r \r\n\r\n    abc\f\r");
}

// A sink that fails from its n-th write on.
struct FailingSink : Sink {
  explicit FailingSink(int n) : left(n) {}
  Status Write(std::string_view b) override {
    // With n = 1 the first write passes and left becomes 0; the second fails.
    if (left-- <= 0) return Status::Io("Schreibfehler");
    got.append(b);
    return Status::Ok();
  }
  void Abandon() override { abandoned = true; }
  int left;
  std::string got;
  bool abandoned = false;
};

TEST(PrinterOutputTest, FirstFailureIsKeptAndLaterOutputDropped) {
  FailingSink sink(1);
  PrinterOutput out(sink);
  std::string line(100, 'x');
  // Rows after the first add 102 bytes with their CR LF, so 81 lines make 8260 bytes and trigger
  // the first write; the second fails.
  for (int i = 0; i < 400; ++i) out.Say(i, 0, line);
  EXPECT_TRUE(out.failed());
  Status st = out.Close();
  EXPECT_EQ(st.code(), Code::io);
  EXPECT_TRUE(sink.abandoned);
  EXPECT_LT(sink.got.size(), 400u * 100u);
}

}  // namespace
}  // namespace vx::print
