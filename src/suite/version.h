#pragma once
#include <posconsole/version.h>
