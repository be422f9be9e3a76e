// What every window of the program shares: how its commands run and show
// their failures, where and how windows are shown, the program's look, and
// what keeps the program's start short.
#pragma once

#include "app/commands.h"
#include "app/look.h"
#include "app/startup.h"
#include "app/windowing.h"
