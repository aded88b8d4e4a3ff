#pragma once
#include <posconsole/widgets.h>

#include "platform/widgets/field_editor.h"
