#pragma once
#include <posconsole/context.h>
