// The call log shared by the test program and the recording renderer modules it loads.
#pragma once

#include <QStringList>

__attribute__((visibility("default"))) QStringList& vnRenderTestLog();
