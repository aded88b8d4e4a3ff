#pragma once
#include <posconsole/clock.h>
