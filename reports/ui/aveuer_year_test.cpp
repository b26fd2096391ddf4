// The definition of the asset year of the AVEÜR tests for this test binary.
#include "reports/test_aveuer_year_maker.h"
