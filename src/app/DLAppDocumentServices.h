#pragma once
// The document services of the program: drawing through the render
// snapshots, drawing programs through the bytecode compiler and interpreter,
// code through the generators, importing through the importers and symbols
// cloned back into graphics. installAppDocumentServices installs them, and
// registers the render snapshot classes the graphics name.

// Installs the services once; later calls do nothing.
void installAppDocumentServices();
