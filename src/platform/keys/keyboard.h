#pragma once
#include <posconsole/keys.h>
