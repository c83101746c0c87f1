#pragma once
// The pictures of the inspector panel and the library sidebar, the library
// item thumbnails and table rows (DLLooksmithInspectorPictures.cpp), joined
// to the glyphs' part.

#include <QString>

#include <functional>

struct DLLooksmithPart;

namespace dlpictures {

// Adds the thumbnails, table items and pictures to the part's drawing rows.
void addInspectorPictures(DLLooksmithPart& part);

// Every title and label the pictures hand on to the text layer or to a
// control face, in drawing order, is also told to `witness` while it is set
// on this thread (tests read the texts the pixels cannot show, such as a
// trailing line feed). An empty function stops it.
void setPictureTextWitness(std::function<void(const QString&)> witness);

} // namespace dlpictures
