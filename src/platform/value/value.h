#pragma once
#include <posconsole/value.h>
