#include "artwork/DLLooksmithParts.h"

DLLooksmithPart DLLooksmithDevicesPart()
{
    return {};
}
