#include "artwork/DLLooksmithParts.h"

DLLooksmithPart DLLooksmithGlyphsPart()
{
    return {};
}
