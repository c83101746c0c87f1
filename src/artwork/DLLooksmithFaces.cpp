#include "artwork/DLLooksmithParts.h"

DLLooksmithPart DLLooksmithFacesPart()
{
    return {};
}
