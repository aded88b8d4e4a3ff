#pragma once
#include <posconsole/settings.h>
