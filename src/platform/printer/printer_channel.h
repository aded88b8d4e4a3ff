#pragma once
#include <posconsole/printer.h>
