#pragma once
#include <posconsole/widgets.h>
