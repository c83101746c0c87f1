/*
 * Expands the class definition macro once each for KeyBag and KeyReader.
 */
#include "CanvasTestSupport.h"

DL_DEFINE_CLASS(KeyBag)
DL_DEFINE_CLASS(KeyReader)
