// The fuzz targets' precompiled header: the libraries' common headers (the
// DRAWLUME_PCH_HEADERS list) and the model, import and drawing headers that
// most targets and their shared support parse. Each target is a small file
// compiled on its own (its two entry points are renamed by its own
// definitions, so targets cannot share a batch), and without this header
// nearly all of its compile was the parsing of these. Only declarations
// every target may see: the entry points are declared by each target.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "import/DLData.h"
#include "import/DLImportLimits.h"
#include "import/DLImporter.h"
#include "import/DLPDFDocument.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLLibrary.h"
#include "platform/Assert.h"
#include "platform/BezierPath.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/Services.h"
