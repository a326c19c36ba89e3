#pragma once

#include "catalogue/ui/frmToolBox.h"
#include "platform/core/RegistryStore.h"

// What the tool box's more button runs: the online catalogue check (TMoreToolsCheck, on the
// event loop) and the more-tools window (TfrmMoreTools), shown modally with the tools found or
// the word for what the check came to. The store picks the download channel; tests shorten
// the check's deadline (0: TMoreToolsCheck::DeadlineMs).
TfrmToolBox::MoreTools MoreToolsParts(platform::RegistryStore AStore = platform::RegistryStore(),
                                      int ACheckDeadlineMs = 0);
