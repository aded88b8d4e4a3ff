#pragma once
#include <posconsole/date.h>
