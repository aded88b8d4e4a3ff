#pragma once
#include <posconsole/routines.h>
