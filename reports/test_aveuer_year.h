// The asset year of the AVEÜR tests, 2026, worked by hand:
//   machine 0210, carried over at 6 000.00 (cost 12 000.00), depreciation 2 000.00;
//   car 0320, carried over at 12 000.00 (cost 24 000.00), depreciated 4 000.00
//     and then sold on 30 September for 11 900.00 gross (8800): the
//     depreciation is taken back, 12 000.00 go to 2310;
//   trailer 0320, bought on 1 February for 3 000.00 and sold on 15 October
//     before any depreciation: 3 000.00 go to 2310;
//   desk 0420, bought for 2 000.00: special depreciation 400.00 and 200.00;
//   printer 0480 for 600.00, a low-value asset written off at once;
//   shelves 0485 for 900.00 in the pool of 2026, released 180.00.
// Depreciation account 480, clearing account 1360, bank 1200.
#pragma once

#include "data/dirs.h"
#include "data/session.h"
#include "data/work_area.h"

namespace vx::reports::testing {

// Books that year into the current (year) directory of `dirs`, whose chart
// is open as `chart`; the register and the journal are closed again and
// the chart selected.
void MakeAssetYear(data::Session& session, data::Dirs& dirs, data::WorkArea& chart);

}  // namespace vx::reports::testing
