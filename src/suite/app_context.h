#pragma once
#include <posconsole/runtime.h>
