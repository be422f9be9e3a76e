// What every window of the program shares: how its commands run and show
// their failures, where and how windows are shown, and the program's look.
#pragma once

#include "app/commands.h"
#include "app/look.h"
#include "app/windowing.h"
