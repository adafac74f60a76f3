#include "text/check_counters.h"

CheckCounters counters;

void reset_counters() { counters = CheckCounters{}; }
