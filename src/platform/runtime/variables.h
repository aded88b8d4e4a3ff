#pragma once
#include <posconsole/variables.h>
