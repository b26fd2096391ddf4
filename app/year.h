// The program's use of the tables at start-up and when a year is entered:
// the settings record, the transfer table of VX-Auftrag, and the year of
// the working client (its directory, indexes, numbering record and chart).
#pragma once

#include <filesystem>

#include "app/program.h"
#include "data/year_presence.h"

namespace vx::app {

// PARA_DEKL steps 3 and 4. RefreshVxauf: when VXAUF.DBF is present, removes
// its deleted records and rebuilds AUF_NR.NTX; returns whether it is
// present. LoadSettingsRecord: reads the single record of PARAM01.DBF into
// the globals. Both throw FatalError on a missing or unreadable file.
bool RefreshVxauf(Program& p);
void LoadSettingsRecord(Program& p);

// The working year while a work-area action runs: Open changes into the
// year directory and opens the year; Close closes it and changes back to
// the program directory. The destructor changes back too, so no path out
// of an action leaves the program in the year directory.
class YearScope {
 public:
  explicit YearScope(Program& p) : p_(p) {}
  ~YearScope();
  YearScope(const YearScope&) = delete;
  YearScope& operator=(const YearScope&) = delete;

  // Enters the year directory of the working client and year, rebuilds the
  // year indexes when one is missing, reads NUMMER.DBF into the numbering
  // globals, opens the chart as RAHMEN with its four indexes and undoes a
  // booking the program stopped in half-way (with a notice). In a
  // network installation the workstation is present in the year from now
  // on (data/year_presence.h). False, after the refusal was shown, while
  // another workstation removes or rebuilds the year's files, and when the
  // year was deleted meanwhile. Throws FatalError when the directory or a
  // file of a year that exists is missing or damaged.
  bool Open();
  // The year reorganisation (REORGA) of the open year; refused (false, the
  // message shown) while another workstation is in the year.
  bool Reorga();
  // Work on the whole year (it removes or replaces the year's files): true
  // when no other workstation is in the year, which then cannot enter it
  // until Shared(); else false with the refusal shown.
  bool Whole();
  void Shared();
  // Opens the chart as RAHMEN with its four indexes, at its first record.
  void OpenChart();
  void CloseChart();
  void Close();

  // The year directory (absolute).
  const std::filesystem::path& dir() const { return dir_; }

 private:
  void ReorgaWhole();
  void CleanWork();
  void Recover();

  Program& p_;
  std::filesystem::path dir_;
  bool inside_ = false;
  int chart_area_ = 0;
  std::unique_ptr<data::YearPresence> presence_;
};

}  // namespace vx::app
