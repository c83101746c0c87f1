#include "artwork/DLLooksmithParts.h"

DLLooksmithPart DLLooksmithControlFacesPart()
{
    return {};
}
