// Saving one business booking as the user does it, through the headless
// terminal: in the booking list of a demo year, the mask of a new booking
// is filled in and confirmed with Return in its last field; measured is
// the time from that key to the next key the program reads, the first
// field of the following booking's mask, so it holds the field checks of
// the confirmation, the journal lines and their four indexes, the postings
// into the chart and the VAT statistics, NUMMER.DBF, the list redrawn and
// the next mask shown. Wall time includes the disk syncs; the processor
// time is given as user time (the program's own work) and system time
// (file reads and writes, and the kernel's part of the disk syncs).
//
//   vx_booking_entry_bench [bookings ...] [--dir DIR] [--templates DIR]
//                          [--count N]
//   (default 100000 1000000 demo bookings, a fresh /tmp dir, the templates
//   found beside the program or ./templates, 200 bookings entered)
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "bench/bench_common.h"
#include "booking/demo.h"
#include "booking/ui/booking_list.h"
#include "booking/ui/entry.h"
#include "data/dirs.h"
#include "data/expr/registry.h"
#include "data/files.h"
#include "data/installer.h"
#include "data/paths.h"
#include "data/posix_fs.h"
#include "data/session.h"
#include "globals/globals.h"
#include "screen/headless_terminal.h"
#include "screen/keys.h"
#include "screen/screen.h"

namespace {

using namespace vx;
using namespace vx::bench;

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// The headless terminal noting the clocks when it hands out the events
// at chosen positions of its script.
class ClockedTerminal : public screen::HeadlessTerminal {
 public:
  struct Stamp {
    double wall = 0, user = 0, system = 0;
  };
  // Notes the clocks when event number `index` (from 0) is read.
  void Mark(size_t index) { marks_.push_back(index); }
  const std::vector<Stamp>& stamps() const { return stamps_; }

  std::optional<screen::InputEvent> Read(std::optional<int> timeout_ms) override {
    std::optional<screen::InputEvent> e = HeadlessTerminal::Read(timeout_ms);
    if (e && next_ < marks_.size() && marks_[next_] == read_) {
      rusage u;
      getrusage(RUSAGE_SELF, &u);
      stamps_.push_back({Now(), Seconds(u.ru_utime), Seconds(u.ru_stime)});
      ++next_;
    }
    if (e) ++read_;
    return e;
  }

 private:
  std::vector<size_t> marks_;
  std::vector<Stamp> stamps_;
  size_t next_ = 0, read_ = 0;
};

screen::KeySeq Booking(int i) {
  const std::string day = std::to_string(10 + i % 18);
  screen::KeySeq k;
  for (const std::string& part :
       {std::string("4210"), std::string("\r"), day + "0326", std::string("\r\r"),
        std::string("Miete"), std::string("\r"), std::string("119"), std::string("\r"),
        std::string("1"), std::string("\r"), std::string("1200"), std::string("\r")}) {
    for (int c : screen::KeysOf(part)) k.push_back(c);
  }
  return k;
}

struct Figure {
  double wall_ms = 0, user_ms = 0, system_ms = 0;
};

// Books `count` bookings one after another; the mean per booking.
Figure Book(const std::filesystem::path& prog, int count) {
  data::Dirs dirs(data::DefaultFileSystem(), prog.string());
  if (!dirs.Cd("01/2026")) Die(Status::NotFound("01/2026"));
  data::Session session;
  data::UseOptions use;
  use.alias = "RAHMEN";
  for (data::IndexRef i : data::ChartIndexes("DATEV-03")) {
    i.file = *dirs.NewFile(i.file);
    use.indexes.push_back(i);
  }
  Check(session.Select(session.FreeArea()));
  vx::Result<data::WorkArea*> chart = session.Use(*dirs.Find("DATEV-03.DBF"), use);
  if (!chart.ok()) Die(chart.status());

  ClockedTerminal t;
  screen::Screen s(t);
  s.colors = screen::ColorSet::Colour();
  app::Globals g;
  g.SetWorkingDate(Date::Ymd(2026, 3, 5));
  g.kal_jahr = "2026";
  g.mnummer = "01";
  g.b_buch = true;
  g.b_bere = false;
  g.b_vst = "Vorsteuer";
  g.b_ust = "Umsatzsteuer";
  g.b_waehrung = "EUR";
  g.std_nr2 = "Standard";
  g.uebergabe = app::BookingKind::gbuch;
  expr::Registry registry;

  // Return chooses "new booking" in the list's menu; then the bookings.
  screen::KeySeq keys{screen::K_ENTER};
  std::vector<size_t> confirm, next;
  for (int i = 0; i < count; ++i) {
    screen::KeySeq b = Booking(i);
    next.push_back(keys.size());  // the first key of this booking
    keys.insert(keys.end(), b.begin(), b.end());
    confirm.push_back(keys.size() - 1);  // its last Return
  }
  next.push_back(keys.size());  // Esc in the next mask
  keys.insert(keys.end(), {screen::K_ESC, screen::K_ESC, screen::K_ESC});
  std::vector<size_t> marks;
  for (int i = 0; i < count; ++i) {
    marks.push_back(confirm[i]);
    marks.push_back(next[i + 1]);
  }
  for (size_t m : marks) t.Mark(m);
  t.Keys(keys);
  booking::ui::BookingContext ctx{g, s, session, dirs, &registry};
  try {
    booking::ui::BListe(ctx);
  } catch (const screen::ScriptExhausted& e) {
    std::fprintf(stderr, "%s\n", e.what());
    std::exit(1);
  }
  const auto& st = t.stamps();
  if (st.size() != marks.size()) {
    std::fprintf(stderr, "the bookings did not run as scripted (%zu of %zu marks)\n", st.size(),
                 marks.size());
    std::exit(1);
  }
  // Means per booking over the measured intervals (the processor times
  // are counted in clock ticks, so a single interval says little).
  auto mean = [&](auto of) {
    double sum = 0;
    for (size_t i = 0; i + 1 < st.size(); i += 2) sum += of(st[i + 1]) - of(st[i]);
    return sum * 1000 / static_cast<double>(st.size() / 2);
  };
  return {mean([](const ClockedTerminal::Stamp& x) { return x.wall; }),
          mean([](const ClockedTerminal::Stamp& x) { return x.user; }),
          mean([](const ClockedTerminal::Stamp& x) { return x.system; })};
}

}  // namespace

int main(int argc, char** argv) {
  int count = 200;
  const DemoArgs args = ParseDemoArgs(argc, argv, "vx_entry_bench", [&](int& i) {
    if (std::string(argv[i]) != "--count" || i + 1 >= argc) return false;
    count = std::stoi(argv[++i]);
    return true;
  });
  std::printf("| %-34s | %14s | %14s | %14s |\n", "demo year", "wall / booking", "user / booking",
              "system / bkg.");
  std::printf("|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(16, '-').c_str(),
              std::string(16, '-').c_str(), std::string(16, '-').c_str());
  for (int64_t n : args.sizes) {
    const std::filesystem::path prog = args.base / ("entry" + std::to_string(n));
    std::filesystem::remove_all(prog);
    Check(data::Install(data::DefaultFileSystem(), prog.string(), args.templates.string()));
    Check(booking::MakeDemo(prog.string(), n, 1, 2026));
    uint32_t lines = 0;
    {
      auto j = data::Table::Open(data::DefaultFileSystem(),
                                 (prog / "01" / "2026" / "BUCHEN.DBF").string());
      if (!j.ok()) Die(j.status());
      lines = (*j)->record_count();
    }
    const Figure r = Book(prog, count);
    char what[64];
    std::snprintf(what, sizeof what, "%lld bookings (%u lines)", static_cast<long long>(n), lines);
    std::printf("| %-34s | %11.2f ms | %11.2f ms | %11.2f ms |\n", what, r.wall_ms, r.user_ms,
                r.system_ms);
    std::fflush(stdout);
  }
  if (args.temporary) std::filesystem::remove_all(args.base);
  return 0;
}
