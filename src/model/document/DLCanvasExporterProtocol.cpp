/*
 * Holds only the class definition of the abstract exporter interface.
 */
#include "model/document/DLCanvasExporterProtocol.h"

DL_DEFINE_CLASS(DLCanvasExporterProtocol)
