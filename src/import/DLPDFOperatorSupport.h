#pragma once
// Shared by the files that build the operator table: how one operator and its
// scanner callback are written down.

#include "import/DLPDFContent.h"
#include "import/DLPDFOperator.h"

// A callback named `callbackName` whose function hands over to the dispatcher.
#define DLPDF_CALLBACK(callbackName)                                                                      \
    DLPDFOperatorCallback::callbackWithName(                                                              \
        QStringLiteral(callbackName), [](platform::PDFContentScanner&, void* context) {                   \
            static const QString name = QStringLiteral(callbackName);                                     \
            DLPDFOperator::handleOperatorForCallbackName(name, context);                                  \
        })

#define DLPDF_OPERATOR(displayName, token, callbackName, handler)                                         \
    DLPDFOperator::makeOperator(QStringLiteral(displayName), QStringLiteral(token), DLPDF_CALLBACK(callbackName), \
                                handler)
