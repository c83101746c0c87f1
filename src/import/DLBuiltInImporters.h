#pragma once
// Puts the built importer classes into their places of the registry. The
// program's start-up calls it once (before any import); calling it again
// changes nothing.
void registerBuiltInImporterClasses();
