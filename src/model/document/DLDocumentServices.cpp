/*
 * Keeps a plain, non-owning pointer to the installed services; shared() needs install() to have
 * run with a non-null pointer.
 */
#include "model/document/DLDocumentServices.h"

#include "platform/Assert.h"

namespace {
DLDocumentServices* g_services = nullptr;
}

DLDocumentServices& DLDocumentServices::shared()
{
    DL_PRECONDITION(g_services);
    return *g_services;
}

void DLDocumentServices::install(DLDocumentServices* services) { g_services = services; }

bool DLDocumentServices::isInstalled() { return g_services != nullptr; }
