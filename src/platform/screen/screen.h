#pragma once
#include <posconsole/screen.h>
