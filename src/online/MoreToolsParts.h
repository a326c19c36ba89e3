#pragma once

#include "catalogue/frmToolBox.h"
#include "platform/RegistryStore.h"

// What the tool box's more button runs: the online catalogue check (TToolsUpdateManage) and
// the more-tools window (TfrmMoreTools), shown modally. The store picks the download channel.
TfrmToolBox::MoreTools MoreToolsParts(platform::RegistryStore AStore = platform::RegistryStore());
