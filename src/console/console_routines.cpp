#include "console/console_routines.h"

#include "console/banners.h"
#include "console/calculator.h"
#include "console/growing_boxes.h"
#include "console/hot_key_routines.h"
#include "console/kotak.h"
#include "console/layers.h"
#include "console/message_box.h"
#include "console/no_op_routines.h"
#include "console/screen_wipes.h"
#include "console/prompt_routines.h"
#include "console/sound_routines.h"
#include "console/titled_window.h"
#include "console/tunes.h"
#include "console/wait_box.h"

namespace pos {

void registerConsoleRoutines(Registry& r) {
  registerLayerRoutines(r);
  registerMessageRoutines(r);
  registerSoundRoutines(r);
  registerWaitBoxRoutines(r);
  registerNoOpRoutines(r);
  registerHotKeyRoutines(r);
  registerKotakRoutines(r);
  registerGrowingBoxRoutines(r);
  registerTitledWindowRoutines(r);
  registerScreenWipeRoutines(r);
  registerCalculatorRoutines(r);
  registerBannerRoutines(r);
  registerTuneRoutines(r);
  registerPromptRoutines(r);
}

}  // namespace pos
