// The memcheck program's precompiled header, beside the libraries' one
// (DRAWLUME_PCH_HEADERS): the headers a third or more of its one-per-folder
// batches parse (the document model, the drawing types, the services). A
// file of its own rather than a list in CMake: CMake gives the header it
// generates the file time of the first header listed, so a header added to
// a list would not rebuild an existing build's precompiled header, while a
// change of this file does.
#pragma once

#include <QSet>
#include <QStringView>
#include <QUrl>
#include <QUuid>
#include <deque>
#include <mutex>

#include "expressions/KXContextProtocol.h"
#include "foundation/ObjectSet.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/library/DLLibrary.h"
#include "model/providers/DLValueProviderDelegate.h"
#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/OrderedSet.h"
#include "platform/Services.h"
#include "platform/Shadow.h"
#include "platform/TextLayout.h"
#include "platform/UndoManager.h"
