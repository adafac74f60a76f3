#include "shell/run_mode.h"

RunMode run_mode = RUN_SCREEN;
