/*
 * Gathers the registration of every console routine group into one call, and each group is added
 * to the same registry in turn.
 */
#include "console/console_routines.h"

#include "console/hot_key_routines.h"
#include "console/layers.h"
#include "console/message_box.h"
#include "console/no_op_routines.h"
#include "console/prompt_routines.h"
#include "console/sound_routines.h"
#include "console/wait_box.h"

namespace pos {

void registerConsoleRoutines(Registry& r) {
  registerLayerRoutines(r);
  registerMessageRoutines(r);
  registerSoundRoutines(r);
  registerWaitBoxRoutines(r);
  registerNoOpRoutines(r);
  registerHotKeyRoutines(r);
  registerPromptRoutines(r);
}

}  // namespace pos
