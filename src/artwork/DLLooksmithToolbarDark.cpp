#include "artwork/DLLooksmithParts.h"

DLLooksmithPart DLLooksmithToolbarDarkPart()
{
    return {};
}
