#pragma once
// Shared by the Android graphics-call modules: they are selected together,
// for Android Java only (code target 256).
#include "rulegraft/DGConfiguration.h"
#include "rulegraft/DGModule.h"

// Android first: Java is asked only of an Android configuration.
inline bool DGAndroidGraphicsShouldLoad(const DGConfigurationPtr& configuration)
{
    return configuration && configuration->isAndroid() && configuration->isJava();
}
